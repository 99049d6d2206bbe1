/*
 * Copies the look of one skinned renderer to another, once at start or through the static call.
 * The bones are not shared: each source bone is replaced by the object of the same name in the
 * destination's own hierarchy, so the mesh follows that rig.
 */
#include "game/gameplay/crash/ChangeSkin.h"
#include "engine/core/Reflect.h"

#include <string>
#include <unordered_map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"

namespace crumble {

ENG_REGISTER_COMPONENT(ChangeSkin);

void ChangeSkin::Reflect(eng::FieldVisitor& v) {
    v.Field("src", src);
    v.Field("dest", dest);
}

void ChangeSkin::OnStart() {
    ReplaceSkinnedMeshNonOptimized(src.Get(), dest.Get());
}

void ChangeSkin::ReplaceSkinnedMeshNonOptimized(eng::SkinnedMeshRenderer* src,
                                                eng::SkinnedMeshRenderer* dst) {
    if (!src || !dst) {
        eng::Log::Warn("ChangeSkin: a skin swap needs both renderers");
        return;
    }
    // Every object under dst's parent, inactive ones too; a later duplicate name wins.
    std::unordered_map<std::string, eng::SceneObject*> byName;
    eng::SceneObject* scope = dst->Owner()->Parent();
    // A renderer without a parent searches from itself down.
    if (!scope) scope = dst->Owner();
    scope->VisitHierarchy([&](eng::SceneObject& o) { byName[o.Name()] = &o; });

    dst->SetMaterials(src->SharedMaterials());
    dst->SetSharedMesh(src->SharedMesh());
    std::vector<eng::Ref<eng::SceneObject>> bones;
    bones.reserve(src->bones.size());
    for (const auto& bone : src->bones) {
        eng::SceneObject* b = bone.Get();
        eng::SceneObject* mapped = nullptr;
        if (b) {
            auto it = byName.find(b->Name());
            if (it != byName.end())
                mapped = it->second;
            else
                eng::Log::Warn("ChangeSkin: no bone named {} under {}", b->Name(), scope->Path());
        }
        // Missing bones still take a slot, because skin weights address bones by index. If the
        // second of three is not found, the list is first, empty, third; dropping it would bind
        // the third bone's weights wrongly.
        bones.emplace_back(mapped);
    }
    dst->bones = std::move(bones);
    eng::SceneObject* root = src->rootBone.Get();
    auto it = root ? byName.find(root->Name()) : byName.end();
    // An unset or unmatched root bone becomes null, without a log entry.
    dst->rootBone = it != byName.end() ? it->second : nullptr;
    dst->SetLocalBounds(src->LocalBounds());
}

}  // namespace crumble
