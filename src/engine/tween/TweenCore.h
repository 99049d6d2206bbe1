#pragma once
// Internals of tweens and sequences: the state that the tween system advances every frame.
// Game code uses Tween.h; this header is included there because value tweens are templates.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace eng {

enum class LoopType { Restart, Yoyo };

namespace detail {

// Positions within this much of an end count as reached: frame times are floats and their
// sums drift by a few ulps (24 frames of 1/60 s may add up to 0.39999998).
constexpr double TWEEN_EPSILON = 1e-4;

class TweenCore : public std::enable_shared_from_this<TweenCore> {
public:
    virtual ~TweenCore() = default;

    // ---- settings (fixed once the tween has begun) --------------------------------------
    float delay = 0;
    float duration = 0;  // one loop, without the delay
    Ease ease = DEFAULT_EASE;
    float overshoot = DEFAULT_OVERSHOOT;
    bool realTime = false;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    bool autoKill = true;
    std::string id;
    Handle<Object> target;
    bool hasTarget = false;
    std::function<void()> onStart, onUpdate, onComplete;

    // ---- state --------------------------------------------------------------------------
    double position = 0;  // seconds since start, delay included
    bool begun = false;
    bool completed = false;
    bool killed = false;
    bool paused = false;
    bool fresh = true;  // created this frame: not advanced before the next frame
    bool inSequence = false;
    bool updating = false;  // inside Goto (guards re-entrant completion)

    bool IsSequence() const { return isSequence; }
    bool TargetLost() const { return hasTarget && !target.IsAlive(); }
    bool Matches(const std::string& tag) const { return !tag.empty() && id == tag; }
    bool Matches(const Object* obj) const { return hasTarget && obj && target.Get() == obj; }

    // Length of the whole run, delay included; infinity for endless loops.
    double Length() const;
    // Moves to `pos` seconds from the start, setting values and firing callbacks on the way.
    void Goto(double pos);
    // Jumps to the end: final values set, completion callback fired.
    void ForceComplete();
    // Back to the start (values of the first frame are set at the next update).
    virtual void Rewind();

protected:
    bool isSequence = false;
    virtual void Begin() {}
    // Applies the value at normalised time t of one loop (t in [0, 1]).
    virtual void Apply(float /*t*/) {}
    // Sequences advance their items instead of applying one value.
    virtual void GotoInner(double innerPos);
    virtual double InnerDuration() const { return duration; }
    void Finish();
};

template <class T>
T Interpolate(const T& a, const T& b, float k) {
    return a + (b - a) * k;
}
template <>
inline int Interpolate<int>(const int& a, const int& b, float k) {
    return static_cast<int>(std::lround(static_cast<double>(a) + (b - a) * static_cast<double>(k)));
}
template <>
inline glm::quat Interpolate<glm::quat>(const glm::quat& a, const glm::quat& b, float k) {
    // glm::slerp extrapolates past 1, so overshooting curves work for rotations too.
    return glm::normalize(glm::slerp(a, b, k));
}

template <class T>
class ValueTween final : public TweenCore {
public:
    std::function<T()> getter;  // empty: `from` given up front
    std::function<void(T)> setter;
    T from{};
    T to{};

protected:
    void Begin() override {
        if (getter) from = getter();
    }
    void Apply(float t) override {
        if (setter) setter(Interpolate(from, to, EaseValue(ease, t, overshoot)));
    }
};

// One entry of a sequence: a tween or a callback at a time of the sequence.
struct SequenceItem {
    double start = 0;
    std::shared_ptr<TweenCore> tween;  // null: a callback
    std::function<void()> callback;
    bool fired = false;
};

class SequenceCore final : public TweenCore {
public:
    SequenceCore() { isSequence = true; }
    std::vector<SequenceItem> items;
    double end = 0;        // where the next Append goes
    double lastStart = 0;  // where a Join goes

    void Add(SequenceItem item);
    void Rewind() override;

protected:
    void GotoInner(double innerPos) override;
    double InnerDuration() const override;

private:
    int mCycle = 0;
    void RunCycleTo(double local);
    void ResetItems();
};

}  // namespace detail
}  // namespace eng
