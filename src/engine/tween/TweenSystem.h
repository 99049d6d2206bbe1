#pragma once
// The engine system that owns and advances every tween, sequence and delayed action. It
// runs after the per-frame updates (and invocations and routines) of each frame. A tween made
// during a frame begins in that frame's tween pass with no time elapsed and advances from
// the next frame on; one made by a tween callback waits for the next frame's pass.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/TweenCore.h"

namespace eng {

class TweenSystem : public EngineSystem {
public:
    int Priority() const override { return 0; }  // see docs/architecture.md
    explicit TweenSystem(Engine& engine) : mEngine(engine) {}

    // The current engine's tween system; asserts when there is no engine.
    static TweenSystem& Current();

    void Add(std::shared_ptr<detail::TweenCore> core);
    // Takes a top-level tween out of the running list (it joins a sequence).
    bool Detach(const detail::TweenCore* core);

    int Kill(std::string_view id, bool complete);
    int Kill(const Object* target, bool complete);
    bool IsTweening(std::string_view id) const;
    bool IsTweening(const Object* target) const;
    size_t Count() const;
    // Drops every tween without callbacks (engine shutdown).
    void Clear();

    void OnFrameBegin() override;
    void OnAfterUpdate() override;
    void OnShutdown() override { Clear(); }

private:
    template <class Pred>
    int KillWhere(Pred pred, bool complete);
    void Advance(detail::TweenCore& core, float gameDt, float realDt);

    Engine& mEngine;
    std::vector<std::shared_ptr<detail::TweenCore>> mTweens;
    bool mInPass = false;
};

}  // namespace eng
