/*
 * Owns the running list and advances it once per frame. OnFrameBegin clears the `fresh` marks,
 * then OnAfterUpdate walks the list by index, moves each core on by game or real time, and sweeps
 * out what is finished. Callbacks may add, detach or kill tweens during that walk, so while
 * `mInPass` is set nothing is erased: slots are emptied or cores flagged, and the sweep removes
 * them.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace eng {

ENG_REGISTER_SYSTEM(TweenSystem);

TweenSystem& TweenSystem::Current() {
    auto* sys = Engine::Current().GetSystem<TweenSystem>();
    ENG_ASSERT(sys, "no tween system: link the engine library whole (crumble_all)");
    return *sys;
}

void TweenSystem::Add(std::shared_ptr<detail::TweenCore> core) {
    core->fresh = true;
    mTweens.push_back(std::move(core));
}

bool TweenSystem::Detach(const detail::TweenCore* core) {
    auto it = std::find_if(mTweens.begin(), mTweens.end(),
                           [&](const auto& t) { return t.get() == core; });
    if (it == mTweens.end()) return false;
    // Inside a pass the slot may be in the walk: leave a hole that the sweep removes.
    if (mInPass)
        it->reset();
    else
        mTweens.erase(it);
    return true;
}

template <class Pred>
int TweenSystem::KillWhere(Pred pred, bool complete) {
    // Collect first: completion callbacks may add or kill tweens.
    std::vector<std::shared_ptr<detail::TweenCore>> hits;
    // Killed and completed tweens are passed over, so the count returned covers live ones only.
    for (auto& t : mTweens)
        if (t && !t->killed && !t->completed && pred(*t)) hits.push_back(t);
    for (auto& t : hits) {
        if (complete) {
            // Caught per tween, so one failing callback does not keep the remaining hits from
            // being stopped.
            try {
                t->ForceComplete();
            } catch (const std::exception& e) {
                Log::Error("Tween: a completion callback failed: {}", e.what());
            }
        }
        t->killed = true;
    }
    // Erasing during a pass would shift the slots under the walk; there the flag is enough until
    // the sweep.
    if (!mInPass) std::erase_if(mTweens, [](const auto& t) { return !t || t->killed; });
    return static_cast<int>(hits.size());
}

int TweenSystem::Kill(std::string_view id, bool complete) {
    // Untagged tweens have an empty id, so an empty tag would otherwise match all of them.
    if (id.empty()) return 0;
    return KillWhere([&](const detail::TweenCore& t) { return t.id == id; }, complete);
}

int TweenSystem::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    return KillWhere([&](const detail::TweenCore& t) { return t.Matches(target); }, complete);
}

bool TweenSystem::IsTweening(std::string_view id) const {
    if (id.empty()) return false;
    return std::any_of(mTweens.begin(), mTweens.end(), [&](const auto& t) {
        return t && !t->killed && !t->completed && t->id == id;
    });
}

bool TweenSystem::IsTweening(const Object* target) const {
    if (!target) return false;
    return std::any_of(mTweens.begin(), mTweens.end(), [&](const auto& t) {
        return t && !t->killed && !t->completed && t->Matches(target);
    });
}

size_t TweenSystem::Count() const {
    // Differs from the list size, which also takes in emptied slots and completed tweens kept by
    // auto-kill off.
    return static_cast<size_t>(std::count_if(mTweens.begin(), mTweens.end(), [](const auto& t) {
        return t && !t->killed && !t->completed;
    }));
}

void TweenSystem::Clear() {
    // During a pass the list is being walked by index: kill instead, the pass drops them.
    if (mInPass) {
        for (auto& t : mTweens)
            if (t) t->killed = true;
        return;
    }
    mTweens.clear();
}

void TweenSystem::OnFrameBegin() {
    // Tweens made later in this frame keep the mark through this frame's pass.
    for (auto& t : mTweens)
        if (t) t->fresh = false;
}

void TweenSystem::Advance(detail::TweenCore& core, float gameDt, float realDt) {
    if (core.killed || core.completed || core.paused) return;
    // A tween whose target is gone ends without setting values or calling onComplete.
    if (core.TargetLost()) {
        core.killed = true;
        return;
    }
    // A fresh tween begins at position 0 and is not charged for the frame it was made in. At a
    // time scale of 0 the game step is 0, while real-time tweens still move.
    double dt = core.fresh ? 0.0 : (core.realTime ? realDt : gameDt);
    core.Goto(core.position + dt);
}

void TweenSystem::OnAfterUpdate() {
    const TimeState& clock = mEngine.Clock();
    float gameDt = clock.deltaTime;
    float realDt = clock.unscaledDeltaTime;
    mInPass = true;
    // Tweens added by callbacks during the pass wait for the next frame.
    size_t count = mTweens.size();
    for (size_t i = 0; i < count && i < mTweens.size(); ++i) {
        // A copy, not a reference: a callback may grow the vector and move its storage, or empty
        // this slot, and the core has to outlive its own update.
        std::shared_ptr<detail::TweenCore> core = mTweens[i];
        if (!core) continue;
        try {
            Advance(*core, gameDt, realDt);
        } catch (const std::exception& e) {
            Log::Error("Tween '{}': a setter or callback failed: {}; tween stopped", core->id,
                       e.what());
            // The exception left Goto before it could clear this itself.
            core->updating = false;
            core->killed = true;
        }
    }
    mInPass = false;
    // Completed tweens with auto-kill off stay owned here, which is what lets their handles
    // restart them.
    std::erase_if(mTweens,
                  [](const auto& t) { return !t || t->killed || (t->completed && t->autoKill); });
}

}  // namespace eng
