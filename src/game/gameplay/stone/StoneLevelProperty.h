#pragma once
// The root of a stone layout: tells the controller where the breakable pieces and the whole
// stone are. A layout holds the whole stone as the first child of the item layer and every
// breakable piece as a direct child of the break layer.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace crumble {

class StoneLevelProperty : public eng::Component {
    ENG_COMPONENT(StoneLevelProperty)
public:
    eng::Ref<eng::SceneObject> mItemLayerGo;   // its first child is the whole stone
    eng::Ref<eng::SceneObject> mBreakLayerGo;  // its children are the pieces
    eng::Ref<eng::SceneObject> mItemGo;        // the whole stone, found at creation
    int breakStoneCount = 0;                   // pieces, counted at creation

    // Counts the pieces and finds the whole stone. Runs when the layout is created; the
    // controller calls it too, since a layout built while its scene loads is created late.
    void Refresh();

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
};

}  // namespace crumble
