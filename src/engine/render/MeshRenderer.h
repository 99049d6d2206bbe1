#pragma once
// Mesh renderers: draw a mesh with materials at their object's placement.
//
// Fields (files), shared by MeshRenderer and SkinnedMeshRenderer:
//   mesh            mesh path: "Builtin/Cube", "Meshes/Stone/Level1_03", ...
//   material        material path ("Materials/Sandstone"); empty: an inline material from
//                   the fields below
//   materials       list of material paths, one per sub-mesh (overrides `material`)
//   color           tint (sRGB + alpha), multiplies the material's colour; alpha < 1 draws
//                   the object in the transparent pass
//   texture, smoothness, specular, vertexColors, unlit   inline material (no `material`)
//   castShadows, receiveShadows
// SkinnedMeshRenderer adds: bones (list of object refs, in the mesh's bone order),
//   rootBone (object ref), boundsCenter, boundsSize (local bounds around the root bone).
//
// Run-time material changes: SetMaterial(m) changes this renderer only (a dead look);
// shared materials are never modified by the renderer.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/render/AssetRef.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace eng {

class MeshRendererBase : public Component {
public:
    void Reflect(FieldVisitor& v) override;

    std::shared_ptr<Mesh> GetMesh() const { return mMesh.Get(); }
    void SetMesh(std::shared_ptr<Mesh> mesh) { mMesh.Set(std::move(mesh)); }
    const std::string& MeshPath() const { return mMesh.Path(); }

    // Material of sub-mesh i (the last one repeats); never null.
    std::shared_ptr<Material> GetMaterial(size_t i = 0) const;
    size_t MaterialCount() const;
    // Replaces every material of this renderer (the shared ones stay untouched).
    void SetMaterial(std::shared_ptr<Material> material);
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::vector<std::shared_ptr<Material>> SharedMaterials() const;

    Color tint{1};
    bool castShadows = true;
    bool receiveShadows = true;

    // World bounds (of the mesh at the object, or of the skin's bounds for skinned ones).
    virtual Bounds WorldBounds() const;
    // Effective (tinted) colour of sub-mesh i, sRGB.
    Color EffectiveColor(size_t i = 0) const;
    // This renderer as a skinned one, or nullptr (the renderer asks every frame: no cast).
    virtual class SkinnedMeshRenderer* AsSkinned() { return nullptr; }

protected:
    AssetRef<Mesh> mMesh;
    AssetRef<Material> mMaterial;
    std::vector<std::string> mMaterialPaths;
    // Inline material fields (used when no material path is set).
    std::string mTexturePath;
    float mSmoothness = 0.35f;
    float mSpecular = 0.2f;
    bool mVertexColors = false;
    bool mUnlit = false;

    mutable std::vector<std::shared_ptr<Material>> mResolved;  // per sub-mesh
    mutable bool mResolvedValid = false;
    mutable std::shared_ptr<Material> mInline;
    mutable std::string mInlineKey;
};

class MeshRenderer : public MeshRendererBase {
    ENG_COMPONENT(MeshRenderer)
};

class SkinnedMeshRenderer : public MeshRendererBase {
    ENG_COMPONENT(SkinnedMeshRenderer)
public:
    void Reflect(FieldVisitor& v) override;

    std::vector<Ref<SceneObject>> bones;
    Ref<SceneObject> rootBone;
    glm::vec3 boundsCenter{0, 1, 0};
    glm::vec3 boundsSize{1, 2, 1};

    std::shared_ptr<Mesh> SharedMesh() const { return GetMesh(); }
    void SetSharedMesh(std::shared_ptr<Mesh> m) { SetMesh(std::move(m)); }
    Bounds LocalBounds() const { return Bounds::FromCenterSize(boundsCenter, boundsSize); }
    void SetLocalBounds(const Bounds& b) { boundsCenter = b.Center(), boundsSize = b.Size(); }
    Bounds WorldBounds() const override;
    SkinnedMeshRenderer* AsSkinned() override { return this; }
    // Skinning matrices (bone world * bind pose) for the mesh's bones; false when the mesh
    // has no skin or a bone is missing (the mesh is then drawn rigidly at the object).
    bool BoneMatrices(std::vector<glm::mat4>& out) const;
};

}  // namespace eng
