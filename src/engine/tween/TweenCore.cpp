/*
 * Moves a tween or sequence to an absolute time. Goto takes off the delay, begins the tween once
 * and passes the rest to GotoInner, which applies one eased value or, for a sequence, walks the
 * items sorted by start and calls Goto on the children that are due. User callbacks run in the
 * middle of this and may kill the tween, so `killed` is tested again after them, and `updating`
 * turns away a nested Goto.
 */
#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <limits>

namespace eng::detail {

double TweenCore::Length() const {
    if (loops < 0) return std::numeric_limits<double>::infinity();
    // The delay counts once, not per loop: delay 0.5, duration 1 and 3 loops give 3.5.
    return delay + InnerDuration() * std::max(loops, 1);
}

void TweenCore::Goto(double pos) {
    if (killed || completed || updating) return;
    updating = true;
    position = pos;
    double p = pos - delay;
    if (p > -TWEEN_EPSILON) {
        if (!begun) {
            // Set once and not cleared by Rewind, so a restarted or looping tween keeps the start
            // value it first read and does not fire onStart again.
            begun = true;
            Begin();
            if (onStart) onStart();
        }
        if (!killed) GotoInner(std::max(p, 0.0));
    }
    updating = false;
}

void TweenCore::GotoInner(double p) {
    double d = InnerDuration();
    int loopCount = std::max(loops, 1);
    bool endless = loops < 0;
    // Testing for zero length first keeps the division below valid; such a tween finishes at once,
    // even an endless one.
    if (d <= 0 || (!endless && p >= d * loopCount - TWEEN_EPSILON)) {
        // An even number of yoyo loops ends where it started.
        bool backAtStart = loopType == LoopType::Yoyo && !endless && loopCount % 2 == 0;
        Apply(backAtStart ? 0.0f : 1.0f);
        if (onUpdate && !killed) onUpdate();
        if (!killed) Finish();
        return;
    }
    // With d = 2 and p = 2.5 the cycle is 1 and t is 0.25; a yoyo tween plays that loop backwards,
    // so t becomes 0.75.
    double cycle = std::floor(p / d);
    float t = static_cast<float>((p - cycle * d) / d);
    if (loopType == LoopType::Yoyo && static_cast<long long>(cycle) % 2 == 1) t = 1 - t;
    Apply(t);
    if (onUpdate && !killed) onUpdate();
}

void TweenCore::Finish() {
    // Set before the callback so that a Restart made inside onComplete, which clears the flag,
    // stays in effect.
    completed = true;
    if (onComplete) onComplete();
}

void TweenCore::ForceComplete() {
    if (killed || completed) return;
    if (updating) {
        // Completing a tween from its own callback: stop where it is.
        killed = true;
        return;
    }
    // An endless tween completes at the end of the loop it is in.
    if (loops < 0) loops = 1;
    Goto(Length() + TWEEN_EPSILON);
}

void TweenCore::Rewind() {
    position = 0;
    completed = false;
}

// ---- sequences ---------------------------------------------------------------------------

void SequenceCore::Add(SequenceItem item) {
    // Stable by start time: items at the same time run in the order they were added.
    auto it = std::upper_bound(items.begin(), items.end(), item.start,
                               [](double s, const SequenceItem& i) { return s < i.start; });
    items.insert(it, std::move(item));
}

double SequenceCore::InnerDuration() const {
    // Child lengths are measured afresh, so a child made longer after it was added still fits into
    // the loop.
    double d = end;
    for (const auto& i : items)
        if (i.tween) d = std::max(d, i.start + i.tween->Length());
    return d;
}

void SequenceCore::Rewind() {
    TweenCore::Rewind();
    mCycle = 0;
    ResetItems();
}

void SequenceCore::ResetItems() {
    for (auto& i : items) {
        i.fired = false;
        if (i.tween) i.tween->Rewind();
    }
}

void SequenceCore::RunCycleTo(double local) {
    for (size_t k = 0; k < items.size(); ++k) {
        if (killed) return;
        SequenceItem& item = items[k];
        if (local < item.start - TWEEN_EPSILON) break;  // sorted: nothing later is due
        if (!item.tween) {
            // The walk starts from the first item at each update; `fired` holds a callback to one
            // run per loop.
            if (!item.fired) {
                item.fired = true;
                if (item.callback) item.callback();
            }
            continue;
        }
        auto tween = item.tween;  // keep it alive through its callbacks
        if (tween->killed || tween->completed) continue;
        // Drops just this child; the rest of the sequence plays on.
        if (tween->TargetLost()) {
            tween->killed = true;
            continue;
        }
        tween->Goto(local - item.start);
    }
}

void SequenceCore::GotoInner(double p) {
    double d = InnerDuration();
    if (d <= 0) {
        RunCycleTo(0);
        if (onUpdate && !killed) onUpdate();
        if (!killed) Finish();
        return;
    }
    bool endless = loops < 0;
    int loopCount = std::max(loops, 1);
    bool done = !endless && p >= d * loopCount - TWEEN_EPSILON;
    // A finished run stays in its last loop: with d = 2, 3 loops and p = 6 the cycle is 2, not 3.
    int cycle = done ? loopCount - 1 : static_cast<int>(std::floor(p / d));
    // A long frame can jump past whole loops. Each is played to its end before the reset, so its
    // remaining callbacks still fire.
    while (mCycle < cycle) {
        RunCycleTo(d);
        if (killed) return;
        ++mCycle;
        ResetItems();
    }
    RunCycleTo(done ? d : p - cycle * d);
    if (killed) return;
    if (onUpdate) onUpdate();
    if (done && !killed) Finish();
}

}  // namespace eng::detail
