/*
 * Builds and controls tweens through weak handles: a setter locks the core, edits it in place, and
 * does nothing once the core is gone. New cores go into the current tween system's running list,
 * which owns them; joining a sequence takes a child out of that list and makes it one of the
 * sequence's items. Sequence calls place items by two marks on the core, `end` for what comes next
 * and `lastStart` for what runs alongside. The scene-object helpers wrap a getter and a setter
 * around the object and tag the tween with it.
 */
#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenSystem.h"

namespace eng {

// ---- TweenHandle ---------------------------------------------------------------------------

bool TweenHandle::IsActive() const {
    // With auto-kill off a completed core stays owned by the system and still locks, so the flags
    // have to be checked as well as the pointer.
    auto c = mCore.lock();
    return c && !c->killed && !c->completed;
}

// `c` is the name the statements rely on, and it keeps the core alive while they run. A statement
// may hold commas only inside parentheses, or the preprocessor splits it into two arguments. The
// macro returns, so nothing after it in a setter would run.
#define ENG_TWEEN_SET(stmt)      \
    if (auto c = mCore.lock()) { \
        stmt;                    \
    }                            \
    return *this

TweenHandle& TweenHandle::SetEase(Ease ease, float overshoot) {
    ENG_TWEEN_SET(c->ease = ease; c->overshoot = overshoot);
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    ENG_TWEEN_SET(c->delay = std::max(0.0f, seconds));
}
TweenHandle& TweenHandle::SetRealTime(bool realTime) {
    ENG_TWEEN_SET(c->realTime = realTime);
}
TweenHandle& TweenHandle::SetId(std::string id) {
    ENG_TWEEN_SET(c->id = std::move(id));
}
TweenHandle& TweenHandle::SetTarget(const Object* target) {
    // `hasTarget` is kept apart from the handle so that TargetLost can tell a destroyed target
    // from a tween that never had one.
    ENG_TWEEN_SET(c->target = Handle<Object>(const_cast<Object*>(target));
                  c->hasTarget = target != nullptr);
}
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    // Any negative count is stored as -1 (endless) and 0 becomes 1: -5 gives -1, 0 gives a single
    // run.
    ENG_TWEEN_SET(c->loops = loops < 0 ? -1 : std::max(loops, 1); c->loopType = type);
}
TweenHandle& TweenHandle::SetAutoKill(bool autoKill) {
    ENG_TWEEN_SET(c->autoKill = autoKill);
}
TweenHandle& TweenHandle::OnStart(std::function<void()> fn) {
    ENG_TWEEN_SET(c->onStart = std::move(fn));
}
TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
    ENG_TWEEN_SET(c->onUpdate = std::move(fn));
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    ENG_TWEEN_SET(c->onComplete = std::move(fn));
}
TweenHandle& TweenHandle::Pause() {
    ENG_TWEEN_SET(c->paused = true);
}
TweenHandle& TweenHandle::Play() {
    ENG_TWEEN_SET(c->paused = false);
}
TweenHandle& TweenHandle::Restart() {
    ENG_TWEEN_SET(if (!c->killed) {
        c->Rewind();
        c->paused = false;
    });
}

#undef ENG_TWEEN_SET

void TweenHandle::Kill(bool complete) {
    auto c = mCore.lock();
    if (!c || c->killed) return;
    // Has to come before the flag is set, because ForceComplete and Goto return at once on a
    // killed core.
    if (complete) c->ForceComplete();
    c->killed = true;
}

float TweenHandle::Duration() const {
    auto c = mCore.lock();
    return c ? c->duration : 0.0f;
}

float TweenHandle::Elapsed() const {
    auto c = mCore.lock();
    return c ? static_cast<float>(c->position) : 0.0f;
}

bool TweenHandle::IsComplete() const {
    auto c = mCore.lock();
    return c && c->completed;
}

// ---- SequenceHandle ------------------------------------------------------------------------

detail::SequenceCore* SequenceHandle::Seq() const {
    // The cast relies on the constructor taking only a SequenceCore. The lock ends on return, so
    // the raw pointer is good only while another owner, normally the running list, holds the
    // sequence.
    auto c = mCore.lock();
    return c ? static_cast<detail::SequenceCore*>(c.get()) : nullptr;
}

bool SequenceHandle::Adopt(const std::shared_ptr<detail::TweenCore>& child) {
    auto* seq = Seq();
    if (!seq || !child) return false;
    // Refuses the sequence itself, which would end up owning itself, a child that already has a
    // sequence, and a tween that has already begun on its own clock.
    if (child.get() == seq || child->inSequence || child->begun) {
        Log::Warn("Tween sequence: a tween can join one sequence, before it has begun");
        return false;
    }
    // An endless child has infinite length, which would push `end` to infinity, and nothing
    // appended after it would ever come due.
    if (child->loops < 0) {
        Log::Warn("Tween sequence: an endless tween plays once inside a sequence");
        child->loops = 1;
    }
    // From here on only the sequence advances the child; left in the running list it would be
    // moved twice per frame.
    TweenSystem::Current().Detach(child.get());
    child->inSequence = true;
    child->autoKill = false;
    return true;
}

SequenceHandle& SequenceHandle::Append(const TweenHandle& tween) {
    auto child = tween.Core();  // held here: leaving the running list drops its last owner
    if (!Adopt(child)) return *this;
    auto* seq = Seq();
    // Remembers this start for a following Join. With `end` at 2 and a child of delay 0.5 and
    // duration 1, the child starts at 2 and `end` becomes 3.5. The length is taken now, so a delay
    // set on the child later does not shift what was appended after it.
    seq->lastStart = seq->end;
    seq->end += child->Length();
    seq->Add({seq->lastStart, child, {}, false});
    return *this;
}

SequenceHandle& SequenceHandle::Join(const TweenHandle& tween) {
    auto child = tween.Core();  // held here: leaving the running list drops its last owner
    if (!Adopt(child)) return *this;
    auto* seq = Seq();
    // `end` can only grow: with `lastStart` 2 and `end` 3.5, a child of length 1 leaves it at 3.5
    // and one of length 2 moves it to 4.
    seq->end = std::max(seq->end, seq->lastStart + child->Length());
    seq->Add({seq->lastStart, child, {}, false});
    return *this;
}

SequenceHandle& SequenceHandle::Insert(float atTime, const TweenHandle& tween) {
    auto child = tween.Core();  // held here: leaving the running list drops its last owner
    if (!Adopt(child)) return *this;
    auto* seq = Seq();
    double at = std::max(0.0f, atTime);
    // An inserted tween also becomes the one that a following Join lines up with.
    seq->lastStart = at;
    seq->end = std::max(seq->end, at + child->Length());
    seq->Add({at, child, {}, false});
    return *this;
}

SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    // A pause is no item, just a later `end`. InnerDuration starts from `end`, so a pause at the
    // very end still counts towards the length.
    if (auto* seq = Seq()) seq->end += std::max(0.0f, seconds);
    return *this;
}

SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> fn) {
    // Takes no time and leaves `end` alone, so callbacks appended in a row share one time and run
    // in the order added.
    if (auto* seq = Seq()) seq->Add({seq->end, nullptr, std::move(fn), false});
    return *this;
}

SequenceHandle& SequenceHandle::InsertCallback(float atTime, std::function<void()> fn) {
    if (auto* seq = Seq()) {
        double at = std::max(0.0f, atTime);
        seq->end = std::max(seq->end, at);
        seq->Add({at, nullptr, std::move(fn), false});
    }
    return *this;
}

// ---- Tween ---------------------------------------------------------------------------------

TweenHandle Tween::Register(const std::shared_ptr<detail::TweenCore>& core) {
    // The list takes ownership here; the handle returned is weak and would not keep the core alive
    // by itself.
    TweenSystem::Current().Add(core);
    return TweenHandle(core);
}

TweenHandle Tween::LocalMove(SceneObject* obj, const glm::vec3& to, float duration) {
    if (!obj) return {};
    // The lambdas outlive this call, so they capture a Handle and test it at each use instead of
    // keeping the raw pointer.
    Handle<SceneObject> h(obj);
    return To<glm::vec3>([h] { return h ? h->LocalPosition() : glm::vec3(0); },
                         [h](glm::vec3 v) {
                             if (h) h->SetLocalPosition(v);
                         },
                         to, duration)
        .SetTarget(obj);
}

TweenHandle Tween::Move(SceneObject* obj, const glm::vec3& to, float duration) {
    if (!obj) return {};
    Handle<SceneObject> h(obj);
    return To<glm::vec3>([h] { return h ? h->Position() : glm::vec3(0); },
                         [h](glm::vec3 v) {
                             if (h) h->SetPosition(v);
                         },
                         to, duration)
        .SetTarget(obj);
}

TweenHandle Tween::LocalRotate(SceneObject* obj, const glm::vec3& eulerDegrees, float duration) {
    if (!obj) return {};
    Handle<SceneObject> h(obj);
    // The fallback is the identity rotation (w comes first). The goal is a single orientation, so
    // whole turns are lost: 370 degrees about one axis ends in the same pose as 10.
    return To<glm::quat>([h] { return h ? h->LocalRotation() : glm::quat(1, 0, 0, 0); },
                         [h](glm::quat q) {
                             if (h) h->SetLocalRotation(q);
                         },
                         SceneObject::EulerToQuat(eulerDegrees), duration)
        .SetTarget(obj);
}

TweenHandle Tween::LocalScale(SceneObject* obj, const glm::vec3& to, float duration) {
    if (!obj) return {};
    Handle<SceneObject> h(obj);
    return To<glm::vec3>([h] { return h ? h->LocalScale() : glm::vec3(1); },
                         [h](glm::vec3 v) {
                             if (h) h->SetLocalScale(v);
                         },
                         to, duration)
        .SetTarget(obj);
}

SequenceHandle Tween::NewSequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    // An empty sequence has length 0, so unless it is filled or delayed first, the first tween
    // pass that reaches it completes and drops it.
    TweenSystem::Current().Add(core);
    return SequenceHandle(core);
}

// With zero or negative seconds the sequence has length 0, and the action runs in the first tween
// pass that reaches it.
void Tween::Delay(float seconds, std::function<void()> action) {
    // A one-off sequence: an interval, then the call.
    NewSequence().AppendInterval(seconds).AppendCallback([action = std::move(action)] {
        if (action) action();
    });
}

int Tween::Kill(std::string_view id, bool complete) {
    return TweenSystem::Current().Kill(id, complete);
}
int Tween::Kill(const Object* target, bool complete) {
    return TweenSystem::Current().Kill(target, complete);
}
bool Tween::IsTweening(std::string_view id) {
    return TweenSystem::Current().IsTweening(id);
}
bool Tween::IsTweening(const Object* target) {
    return TweenSystem::Current().IsTweening(target);
}
size_t Tween::Count() {
    return TweenSystem::Current().Count();
}

}  // namespace eng
