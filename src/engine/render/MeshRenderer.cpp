/*
 * Turns a renderer's stored fields into the mesh, materials and bounds that drawing asks for. The
 * preload hook reads the same field names from raw JSON and requests the files behind them.
 * Reflect then fills the paths and inline values and drops the resolved material list, which
 * GetMaterial rebuilds on demand; the count, the shared list and the effective colour all go
 * through it. Code that changes a material source must clear mResolvedValid, or the old list stays
 * in use.
 */
#include "engine/render/MeshRenderer.h"
#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/data/JsonText.h"
#include "engine/data/Resources.h"

namespace eng {

ENG_REGISTER_COMPONENT(MeshRenderer);
ENG_REGISTER_COMPONENT(SkinnedMeshRenderer);

namespace {
// Built-in shapes and meshes made in code have no file to read ahead.
bool NamesAFile(const std::string& path) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "Builtin/Cube" is refused, "Meshes/Builtin/Cube" passes.
    return !path.empty() && path.rfind("Builtin/", 0) != 0 && path.rfind("Runtime/", 0) != 0;
}

void PreloadRendererFields(const nlohmann::json& fields, std::vector<ResourceRequest>& out) {
    if (auto mesh = JsonStringField(fields, "mesh"); NamesAFile(mesh))
        out.push_back(Resources::Request<Mesh>(mesh));
    if (auto material = JsonStringField(fields, "material"); NamesAFile(material))
        out.push_back(Resources::Request<Material>(material));
    if (auto it = fields.find("materials"); it != fields.end() && it->is_array())
        for (const auto& m : *it)
            if (m.is_string() && NamesAFile(m.get<std::string>()))
                out.push_back(Resources::Request<Material>(m.get<std::string>()));
    if (auto texture = JsonStringField(fields, "texture"); NamesAFile(texture))
        out.push_back(Resources::Request<Texture2D>(texture));
}
}  // namespace

ENG_REGISTER_PRELOAD(MeshRenderer, PreloadRendererFields);
ENG_REGISTER_PRELOAD(SkinnedMeshRenderer, PreloadRendererFields);

void MeshRendererBase::Reflect(FieldVisitor& v) {
    v.Field("mesh", static_cast<ResourceRefBase&>(mMesh));
    v.Field("material", static_cast<ResourceRefBase&>(mMaterial));
    v.Field("materials", mMaterialPaths);
    v.Field("color", tint);
    v.Field("texture", mTexturePath);
    v.Field("smoothness", mSmoothness);
    v.Field("specular", mSpecular);
    v.Field("vertexColors", mVertexColors);
    v.Field("unlit", mUnlit);
    v.Field("castShadows", castShadows);
    v.Field("receiveShadows", receiveShadows);
    // The visitor may have written any of the material fields, so the cached list can't be kept.
    mResolvedValid = false;
}

size_t MeshRendererBase::MaterialCount() const {
    // Called only to fill mResolved, which then holds at least one entry.
    GetMaterial(0);
    return mResolved.size();
}

// Tries the path list, then the single material, then the inline fields; a source counts only if
// it yields a material. Paths that find nothing are left out of the list.
std::shared_ptr<Material> MeshRendererBase::GetMaterial(size_t i) const {
    if (!mResolvedValid) {
        std::vector<std::shared_ptr<Material>> out;
        for (auto& p : mMaterialPaths)
            if (auto m = Material::Find(p)) out.push_back(m);
        if (out.empty() && !mMaterial.Path().empty())
            if (auto m = mMaterial.Get()) out.push_back(m);
        if (out.empty()) {
            // The inline material is created once and rewritten in place, so holders of the
            // pointer see the new values after a rebuild.
            if (!mInline) mInline = std::make_shared<Material>();
            mInline->name = "Inline";
            mInline->texturePath = mTexturePath;
            mInline->texture = mTexturePath.empty() ? nullptr : Texture2D::Find(mTexturePath);
            mInline->smoothness = mSmoothness;
            mInline->specular = mSpecular;
            mInline->vertexColors = mVertexColors;
            mInline->unlit = mUnlit;
            out.push_back(mInline);
        }
        mResolved = std::move(out);
        mResolvedValid = true;
    }
    // The list is never empty here, so size() - 1 can't wrap. With two materials, index 5 gives
    // entry 1.
    return mResolved[std::min(i, mResolved.size() - 1)];
}

void MeshRendererBase::SetMaterial(std::shared_ptr<Material> material) {
    // GetMaterial prefers the path list, so it must be empty for the new material to be seen.
    mMaterialPaths.clear();
    mMaterial.Set(std::move(material));
    mResolvedValid = false;
}

void MeshRendererBase::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    mMaterialPaths.clear();
    // GetMaterial resolves from paths, so a material without one is registered to get one. Null
    // entries are skipped.
    for (auto& m : materials)
        if (m)
            mMaterialPaths.push_back(m->ResourcePath().empty() ? Material::Register(m)
                                                               : m->ResourcePath());
    // Holds the materials while GetMaterial looks them up by path; the list it finds then replaces
    // this one.
    mResolved = std::move(materials);
    mResolvedValid = false;
    GetMaterial(0);
}

std::vector<std::shared_ptr<Material>> MeshRendererBase::SharedMaterials() const {
    GetMaterial(0);
    return mResolved;
}

Color MeshRendererBase::EffectiveColor(size_t i) const {
    return GetMaterial(i)->color * tint;
}

Bounds MeshRendererBase::WorldBounds() const {
    auto mesh = GetMesh();
    // Without a mesh the box has no size but still tells where the object is.
    if (!mesh) return Bounds::FromCenterSize(Owner()->Position(), glm::vec3(0));
    return mesh->GetBounds().Transformed(Owner()->LocalToWorld());
}

void SkinnedMeshRenderer::Reflect(FieldVisitor& v) {
    MeshRendererBase::Reflect(v);
    v.Field("bones", bones);
    v.Field("rootBone", rootBone);
    v.Field("boundsCenter", boundsCenter);
    v.Field("boundsSize", boundsSize);
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
    SceneObject* root = rootBone.Get() ? rootBone.Get() : Owner();
    return LocalBounds().Transformed(root->LocalToWorld());
}

bool SkinnedMeshRenderer::BoneMatrices(std::vector<glm::mat4>& out) const {
    auto mesh = GetMesh();
    out.clear();
    // Extra bones are ignored, but too few would make bones[i] run past the end.
    if (!mesh || !mesh->IsSkinned() || bones.size() < mesh->bindPoses.size()) return false;
    out.reserve(mesh->bindPoses.size());
    for (size_t i = 0; i < mesh->bindPoses.size(); ++i) {
        SceneObject* b = bones[i].Get();
        // Leaves the matrices gathered so far in out, so callers must go by the result.
        if (!b) return false;
        // Read right to left: mesh space to bone space, then bone space to world.
        out.push_back(b->LocalToWorld() * mesh->bindPoses[i]);
    }
    return true;
}

}  // namespace eng
