/*
 * Finds the whole stone and counts the breakable pieces of a layout, for StoneScene to use as its
 * step total. Refresh recomputes both results from the two layers, so running it again before play
 * does no harm.
 */
#include "game/gameplay/stone/StoneLevelProperty.h"
#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace crumble {

ENG_REGISTER_COMPONENT(StoneLevelProperty);

void StoneLevelProperty::Reflect(eng::FieldVisitor& v) {
    v.Field("mItemLayerGo", mItemLayerGo);
    v.Field("mBreakLayerGo", mBreakLayerGo);
}

void StoneLevelProperty::DumpState(nlohmann::json& out) const {
    out["breakStoneCount"] = breakStoneCount;
    out["mItemGo"] = mItemGo ? mItemGo->Path() : std::string();
}

void StoneLevelProperty::Refresh() {
    // Counts every direct child. During play the layer also receives burst effects, so a later
    // call would count those too.
    breakStoneCount = mBreakLayerGo ? int(mBreakLayerGo->ChildCount()) : 0;
    mItemGo = mItemLayerGo && mItemLayerGo->ChildCount() > 0 ? mItemLayerGo->Child(0) : nullptr;
}

void StoneLevelProperty::OnCreate() {
    Refresh();
    if (!mBreakLayerGo)
        eng::Log::Error("StoneLevelProperty on {}: no break layer (mBreakLayerGo)",
                        Owner()->Path());
    else if (breakStoneCount == 0)
        eng::Log::Error("StoneLevelProperty on {}: the break layer holds no piece",
                        Owner()->Path());
    if (!mItemGo)
        eng::Log::Warn("StoneLevelProperty on {}: the item layer holds no whole stone",
                       Owner()->Path());
}

}  // namespace crumble
