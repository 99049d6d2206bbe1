#pragma once
// Tweens: values animated over time through a getter and a setter, with easing, delays,
// loops, tags and completion callbacks; sequences of tweens, intervals and callbacks; and
// the delayed action. The tween system advances them once per frame after the per-frame
// updates (game time, or real time that ignores the time scale), never inside the call
// that creates them.
//
//   Tween::To([&] { return img->FillAmount(); }, [&](float v) { img->SetFillAmount(v); },
//             0.45f, 0.4f).SetId("fill");
//   Tween::Kill("fill");                      // stop without completing
//   Tween::NewSequence().AppendInterval(0.2f).AppendCallback([] { ... });
//   Tween::Delay(1.5f, [] { ... });           // fires once, not tied to any object
//
// A tween's start value is read from its getter when it begins (after its delay), so a new
// tween that replaces a killed one continues from the value shown at that moment.
// Handles are weak: they read as inactive once the tween completed or was killed.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/tween/TweenCore.h"

namespace eng {

class SceneObject;

// Types a value tween can animate.
template <class T>
concept TweenValue =
    std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, glm::vec2> ||
    std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec4> || std::is_same_v<T, glm::quat>;

// A running tween or sequence. Setters return the handle so that settings chain; change
// settings in the frame the tween is made (before it begins).
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(const std::shared_ptr<detail::TweenCore>& core) : mCore(core) {}

    // Scheduled or running: not yet completed (with auto-kill) or killed.
    bool IsActive() const;
    // Curve of the tween (DEFAULT_EASE unless set); overshoot for the back curves.
    TweenHandle& SetEase(Ease ease, float overshoot = DEFAULT_OVERSHOOT);
    // Seconds to wait before the tween begins (and reads its start value).
    TweenHandle& SetDelay(float seconds);
    // Real time runs on while the time scale is 0 (pause screens, fades during loads).
    TweenHandle& SetRealTime(bool realTime = true);
    // Text tag for Tween::Kill / IsTweening.
    TweenHandle& SetId(std::string id);
    // Object tag; the tween also dies quietly when its target is destroyed.
    TweenHandle& SetTarget(const Object* target);
    // Runs `loops` times (-1: forever); Yoyo plays every second loop backwards.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    // With auto-kill off a completed tween stays (inactive) and can be restarted.
    TweenHandle& SetAutoKill(bool autoKill);
    TweenHandle& OnStart(std::function<void()> fn);
    TweenHandle& OnUpdate(std::function<void()> fn);
    TweenHandle& OnComplete(std::function<void()> fn);
    TweenHandle& Pause();
    TweenHandle& Play();
    // Back to the start and running again (also a completed tween kept by auto-kill off).
    TweenHandle& Restart();

    // Stops the tween; with `complete` its end values are set and OnComplete runs first.
    void Kill(bool complete = false);
    // One loop, without the delay.
    float Duration() const;
    // Seconds since it was started, delay included.
    float Elapsed() const;
    bool IsComplete() const;

    std::shared_ptr<detail::TweenCore> Core() const { return mCore.lock(); }

protected:
    std::weak_ptr<detail::TweenCore> mCore;
};

// A timeline of tweens, intervals and callbacks. A sequence owns the tweens appended to it:
// they no longer run on their own, and their tags and real-time flags are the sequence's.
// Like every tween it removes itself once complete (unless auto-kill is turned off).
class SequenceHandle : public TweenHandle {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(const std::shared_ptr<detail::SequenceCore>& core)
        : TweenHandle(core) {}

    // Adds a tween after everything so far.
    SequenceHandle& Append(const TweenHandle& tween);
    // Adds a tween that starts with the previously appended one.
    SequenceHandle& Join(const TweenHandle& tween);
    // Adds a tween at `atTime` seconds from the start of the sequence.
    SequenceHandle& Insert(float atTime, const TweenHandle& tween);
    // Adds a pause after everything so far.
    SequenceHandle& AppendInterval(float seconds);
    // Adds a callback after everything so far (it runs at that time of the sequence).
    SequenceHandle& AppendCallback(std::function<void()> fn);
    SequenceHandle& InsertCallback(float atTime, std::function<void()> fn);

private:
    detail::SequenceCore* Seq() const;
    bool Adopt(const std::shared_ptr<detail::TweenCore>& child);
};

// Making and stopping tweens. Needs a current engine (its tween system runs them).
class Tween {
public:
    // Animates from the getter's value at the start to `end` over `duration` seconds.
    template <class T>
    requires TweenValue<T>
    static TweenHandle To(std::type_identity_t<std::function<T()>> getter,
                          std::type_identity_t<std::function<void(T)>> setter, T end,
                          float duration) {
        auto core = std::make_shared<detail::ValueTween<T>>();
        core->getter = std::move(getter);
        core->setter = std::move(setter);
        core->to = end;
        core->duration = duration;
        return Register(core);
    }
    // Animates a plain value from `from` to `to`, handing every step to `setter`.
    template <class T>
    requires TweenValue<T>
    static TweenHandle Value(T from, T to, float duration,
                             std::type_identity_t<std::function<void(T)>> setter) {
        auto core = std::make_shared<detail::ValueTween<T>>();
        core->setter = std::move(setter);
        core->from = from;
        core->to = to;
        core->duration = duration;
        return Register(core);
    }

    // Scene-object helpers; the object is the tween's target (tag and lifetime).
    static TweenHandle LocalMove(SceneObject* obj, const glm::vec3& to, float duration);
    static TweenHandle Move(SceneObject* obj, const glm::vec3& to, float duration);
    // To local Euler angles in degrees (applied Z, X, Y), along the shorter way.
    static TweenHandle LocalRotate(SceneObject* obj, const glm::vec3& eulerDegrees, float duration);
    static TweenHandle LocalScale(SceneObject* obj, const glm::vec3& to, float duration);

    // An empty sequence, running from the next frame.
    static SequenceHandle NewSequence();
    // Runs `action` once after `seconds` of game time, at the first frame update at which
    // they have passed, never inside this call. Not tied to any object or scene; no handle,
    // no cancelling. An empty action does nothing when its time comes.
    static void Delay(float seconds, std::function<void()> action);

    // Stops every top-level tween tagged `id` (or targeting `target`); returns how many.
    static int Kill(std::string_view id, bool complete = false);
    static int Kill(const Object* target, bool complete = false);
    // True while a tween with that tag or target is scheduled or running.
    static bool IsTweening(std::string_view id);
    static bool IsTweening(const Object* target);
    // Live top-level tweens and sequences (delayed actions included).
    static size_t Count();

private:
    static TweenHandle Register(const std::shared_ptr<detail::TweenCore>& core);
};

}  // namespace eng
