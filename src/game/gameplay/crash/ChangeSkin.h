#pragma once
// Moves a skin onto another skinned renderer when it starts: the mesh, the materials and the
// bones (matched by name among the objects under the destination's parent), the root bone
// and the bounds. Lets one rig wear any of several body meshes.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/MeshRenderer.h"

namespace crumble {

class ChangeSkin : public eng::Component {
    ENG_COMPONENT(ChangeSkin)
public:
    eng::Ref<eng::SkinnedMeshRenderer> src;   // the skin to show
    eng::Ref<eng::SkinnedMeshRenderer> dest;  // the renderer that takes it over

    // The skin swap for any pair. A bone name of src missing under dst's parent leaves that
    // bone empty (logged).
    static void ReplaceSkinnedMeshNonOptimized(eng::SkinnedMeshRenderer* src,
                                               eng::SkinnedMeshRenderer* dst);

    void Reflect(eng::FieldVisitor& v) override;

protected:
    void OnStart() override;
};

}  // namespace crumble
