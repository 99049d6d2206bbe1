/*
 * Moves a state machine through clip time and writes the resulting pose to scene objects.
 * AnimatorSystem walks the registered animators and calls Advance, which moves the clocks, fires
 * clip events, updates behaviours, starts or ends transitions and then blends the pose, in that
 * order. mCur is the state playing and mNext the destination of a cross-fade; mParams and
 * mBehaviours run parallel to the controller's parameters and states, so SetController rebuilds
 * them together. Events and behaviours may call back into Play, CrossFade or SetController, and
 * mGeneration is how the loops notice and stop.
 */
#include "engine/anim/Animator.h"
#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatorSystem.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/FieldIO.h"
#include "engine/data/Resources.h"

namespace eng {

ENG_REGISTER_COMPONENT(Animator);
ENG_REGISTER_SYSTEM(AnimatorSystem);

// ---- AnimatorControllerRef -------------------------------------------------------------

void AnimatorControllerRef::SetPath(std::string path) {
    // A path already tried is left alone, even when its load failed, so a bad file is not read
    // again until the path changes.
    if (path == mPath && mTried) return;
    ResourceRefBase::SetPath(std::move(path));
    mCtl.reset();
    mTried = false;
}

// Takes a controller from code and uses its name as the path, which must be read before the
// pointer is moved away. Marking it as tried keeps Get from loading over it.
void AnimatorControllerRef::Set(std::shared_ptr<AnimatorController> c) {
    mPath = c ? c->Name() : std::string();
    mCtl = std::move(c);
    mTried = true;
}

const std::shared_ptr<AnimatorController>& AnimatorControllerRef::Get() const {
    if (!mTried) {
        // Set before the load, so a failure is remembered as a null controller.
        mTried = true;
        if (!mPath.empty()) mCtl = Resources::Load<AnimatorController>(mPath);
    }
    return mCtl;
}

// ---- AnimatorSystem --------------------------------------------------------------------

void AnimatorSystem::Add(Animator* a) {
    for (auto& h : mAnimators)
        if (h.Get() == a) return;
    mAnimators.emplace_back(a);
}

void AnimatorSystem::Remove(Animator* a) {
    // Also sweeps out handles whose animator is gone.
    mAnimators.erase(std::remove_if(mAnimators.begin(), mAnimators.end(),
                                    [a](const Handle<Animator>& h) { return !h || h.Get() == a; }),
                     mAnimators.end());
}

void AnimatorSystem::OnAfterUpdate() {
    // Events may enable, disable or destroy animators: walk a copy, checking each one.
    mScratch = mAnimators;
    const TimeState& clock = mEngine.Clock();
    // An animator added during the walk goes into mAnimators only and first advances on the next
    // frame.
    for (auto& h : mScratch) {
        Animator* a = h.Get();
        if (!a || a->IsDestroyRequested() || !a->IsActiveAndEnabled()) continue;
        a->Advance(a->UnscaledTime() ? clock.unscaledDeltaTime : clock.deltaTime);
    }
}

// ---- Animator ----------------------------------------------------------------------------

namespace {
// Returned by reference when a state is not found, so they must outlive the call.
const std::vector<std::unique_ptr<StateBehaviour>> kNoBehaviours;
const std::string kNoName;
}  // namespace

Animator::~Animator() = default;

void Animator::Reflect(FieldVisitor& v) {
    v.Field("controller", mCtlRef);
    v.Field("speed", mSpeed);
    v.Field("unscaledTime", mUnscaledTime);
}

void Animator::OnCreate() {
    // A controller set in code before creation wins over the path. The default state starts only
    // once OnEnable has set mLive.
    if (!mCtl && !mCtlRef.Path().empty()) {
        mCtl = mCtlRef.Get();
        if (!mCtl)
            Log::Error("Animator on '{}': controller '{}' could not be loaded", Owner()->Path(),
                       mCtlRef.Path());
        SetController(mCtl);
    }
    if (auto* sys = Engine::Current().GetSystem<AnimatorSystem>()) sys->Add(this);
}

void Animator::OnEnable() {
    mLive = true;
    // This also resets the parameters, so values set while the animator was disabled are lost
    // here.
    StartDefault();
}

void Animator::OnDisable() {
    // The pose stays as it is; the next enable starts the default state afresh.
    mLive = false;
}

void Animator::OnDestroy() {
    if (auto* sys = Engine::Current().GetSystem<AnimatorSystem>()) sys->Remove(this);
}

void Animator::SetControllerPath(const std::string& path) {
    mCtlRef.SetPath(path);
    auto c = mCtlRef.Get();
    if (!c)
        Log::Error("Animator on '{}': controller '{}' could not be loaded",
                   Owner() ? Owner()->Path() : "?", path);
    // A failed load passes null on, which drops the old controller. The path stays in mCtlRef,
    // because null equals what its Get returned.
    SetController(c);
}

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    if (controller != mCtlRef.Get()) mCtlRef.Set(controller);
    mCtl = std::move(controller);
    mBehaviours.clear();
    mBindings.clear();
    mCur = {};
    mNext = {};
    // EnterState, FireEvents and Advance compare this number after calling out, so they stop
    // instead of walking lists that were just cleared.
    ++mGeneration;
    if (!mCtl) return;
    for (const AnimStateDef& st : mCtl->States()) {
        // One list per state, even if it stays empty, because mBehaviours is indexed by state
        // number.
        auto& list = mBehaviours.emplace_back();
        for (const AnimBehaviourDesc& d : st.behaviours) {
            auto b = StateBehaviourRegistry::Create(d.type);
            if (!b) continue;  // checked at load
            JsonFieldReader reader(d.fields, mCtl->Name(), nullptr, nullptr);
            b->Reflect(reader);
            list.push_back(std::move(b));
        }
    }
    ResetParameters();
    if (mLive) StartDefault();
}

void Animator::ResetParameters() {
    mParams.clear();
    if (!mCtl) return;
    // Keeps mParams[i] matched to Parameters()[i]. Triggers start unset whatever default they
    // declare.
    for (auto& p : mCtl->Parameters())
        mParams.push_back(p.type == AnimParamType::Trigger ? 0.0f : p.defaultValue);
}

void Animator::StartDefault() {
    if (!mCtl || mCtl->States().empty()) return;
    mNext = {};
    mCur = {};
    ResetParameters();
    // Entered last, so that parameters set by the state's OnStateEnter are not reset again.
    EnterState(mCtl->DefaultState(), 0, false);
}

// ---- parameters ------------------------------------------------------------------------

int Animator::ParamIndex(const std::string& name, AnimParamType type, const char* what) const {
    // Without a controller the index is -1 and the type test is not reached, so setters do nothing
    // and getters give false or 0.
    int i = mCtl ? mCtl->FindParameter(name) : -1;
    bool typeOk = i >= 0 && mCtl->Parameters()[size_t(i)].type == type;
    if (typeOk) return i;
    // The key joins name and kind, so asking for "speed" as a float and as a bool warns once for
    // each.
    std::string key = name + "/" + what;
    if (std::find(mWarned.begin(), mWarned.end(), key) == mWarned.end()) {
        mWarned.push_back(key);
        Log::Warn("Animator on '{}': no {} parameter '{}'{}", Owner() ? Owner()->Path() : "?", what,
                  name, i >= 0 ? " (it has another type)" : "");
    }
    return -1;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (int i = ParamIndex(name, AnimParamType::Bool, "bool"); i >= 0)
        mParams[size_t(i)] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(const std::string& name) const {
    int i = ParamIndex(name, AnimParamType::Bool, "bool");
    return i >= 0 && mParams[size_t(i)] != 0;
}
// Ints share the float array, which holds every whole number exactly only up to 16777216 in size.
void Animator::SetInteger(const std::string& name, int value) {
    if (int i = ParamIndex(name, AnimParamType::Int, "int"); i >= 0)
        mParams[size_t(i)] = float(value);
}
int Animator::GetInteger(const std::string& name) const {
    int i = ParamIndex(name, AnimParamType::Int, "int");
    return i >= 0 ? int(std::lround(mParams[size_t(i)])) : 0;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (int i = ParamIndex(name, AnimParamType::Float, "float"); i >= 0) mParams[size_t(i)] = value;
}
float Animator::GetFloat(const std::string& name) const {
    int i = ParamIndex(name, AnimParamType::Float, "float");
    return i >= 0 ? mParams[size_t(i)] : 0.0f;
}
void Animator::SetTrigger(const std::string& name) {
    if (int i = ParamIndex(name, AnimParamType::Trigger, "trigger"); i >= 0) mParams[size_t(i)] = 1;
}
void Animator::ResetTrigger(const std::string& name) {
    if (int i = ParamIndex(name, AnimParamType::Trigger, "trigger"); i >= 0) mParams[size_t(i)] = 0;
}
bool Animator::HasParameter(const std::string& name) const {
    return mCtl && mCtl->FindParameter(name) >= 0;
}

// ---- states ------------------------------------------------------------------------------

const AnimStateDef* Animator::Def(int state) const {
    if (!mCtl || state < 0 || size_t(state) >= mCtl->States().size()) return nullptr;
    return &mCtl->States()[size_t(state)];
}

AnimatorStateInfo Animator::Info(const StateRun& run) const {
    AnimatorStateInfo info;
    const AnimStateDef* d = Def(run.state);
    if (!d) return info;
    info.name = d->name;
    info.length = d->length;
    info.loop = d->loop;
    info.speed = d->speed;
    // Loops are not wrapped: a 2-second state at 5 seconds gives 2.5, halfway through its third
    // pass. A state of zero length counts as finished at once.
    info.normalizedTime = d->length > 0 ? float(run.time / d->length) : 1.0f;
    return info;
}

AnimatorStateInfo Animator::CurrentStateInfo() const {
    return Info(mCur);
}
AnimatorStateInfo Animator::NextStateInfo() const {
    return Info(mNext);
}
const std::string& Animator::CurrentStateName() const {
    const AnimStateDef* d = Def(mCur.state);
    return d ? d->name : kNoName;
}

const std::vector<std::unique_ptr<StateBehaviour>>& Animator::Behaviours(
    const std::string& stateName) const {
    int s = mCtl ? mCtl->FindState(stateName) : -1;
    return s >= 0 && size_t(s) < mBehaviours.size() ? mBehaviours[size_t(s)] : kNoBehaviours;
}

void Animator::EnterState(int state, float normalizedTime, bool asNext) {
    const AnimStateDef* d = Def(state);
    if (!d) return;
    StateRun run;
    run.state = state;
    run.time = double(normalizedTime) * d->length;
    run.eventCursor = run.time - 1e-6;  // events at the entry time fire on the next advance
    (asNext ? mNext : mCur) = run;
    // The run is stored and the number bumped before the callbacks, so OnStateEnter sees the new
    // state, and a switch it makes itself can be told from this one.
    ++mGeneration;
    uint64_t gen = mGeneration;
    AnimatorStateInfo info = Info(run);
    for (auto& b : mBehaviours[size_t(state)]) {
        b->OnStateEnter(*this, info);
        if (gen != mGeneration) return;  // the behaviour switched state itself
    }
}

// Takes the run as it was: callers have already cleared or replaced it in mCur or mNext.
void Animator::ExitState(const StateRun& run) {
    if (run.state < 0) return;
    AnimatorStateInfo info = Info(run);
    for (auto& b : mBehaviours[size_t(run.state)]) b->OnStateExit(*this, info);
}

void Animator::Play(const std::string& stateName, float normalizedTime) {
    int s = mCtl ? mCtl->FindState(stateName) : -1;
    if (s < 0) {
        Log::Warn("Animator on '{}': no state named '{}'", Owner() ? Owner()->Path() : "?",
                  stateName);
        return;
    }
    StateRun old = mCur;
    StateRun oldNext = mNext;
    // Both runs are cleared first, so a behaviour asking from OnStateExit finds no state playing.
    // A half-faded destination has had its OnStateEnter, so it gets its OnStateExit too.
    mNext = {};
    mCur = {};
    ExitState(oldNext);
    ExitState(old);
    EnterState(s, normalizedTime, false);
}

void Animator::CrossFade(const std::string& stateName, float duration, float normalizedTime) {
    int s = mCtl ? mCtl->FindState(stateName) : -1;
    if (s < 0) {
        Log::Warn("Animator on '{}': no state named '{}'", Owner() ? Owner()->Path() : "?",
                  stateName);
        return;
    }
    AnimTransition t;
    t.to = s;
    t.duration = duration;
    t.offset = normalizedTime;
    if (mCur.state < 0 || duration <= 0) {
        Play(stateName, normalizedTime);
        return;
    }
    if (mNext.state >= 0) {  // a running fade: its destination becomes the source
        // Only two runs are kept, so a third state makes the older source leave: during a fade
        // from idle to walk, a fade to jump exits idle and then blends walk into jump.
        StateRun old = mCur;
        mCur = mNext;
        mNext = {};
        ExitState(old);
    }
    StartTransition(t);
}

// An empty list counts as holding, so a transition with nothing but an exit time fires once that
// time is reached.
bool Animator::ConditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        float v = mParams[size_t(c.param)];
        bool ok = false;
        switch (c.op) {
            case AnimCondOp::True:
                ok = v != 0;
                break;
            case AnimCondOp::False:
                ok = v == 0;
                break;
            case AnimCondOp::Greater:
                ok = v > c.value;
                break;
            case AnimCondOp::Less:
                ok = v < c.value;
                break;
            case AnimCondOp::Equals:
                // Both sides are rounded, so a parameter of 2 equals a value of 2.4.
                ok = std::lround(v) == std::lround(c.value);
                break;
            case AnimCondOp::NotEqual:
                ok = std::lround(v) != std::lround(c.value);
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Clears just the triggers this transition tests; others stay set for a later one.
void Animator::ConsumeTriggers(const AnimTransition& t) {
    for (const AnimCondition& c : t.conditions)
        if (mCtl->Parameters()[size_t(c.param)].type == AnimParamType::Trigger)
            mParams[size_t(c.param)] = 0;
}

void Animator::StartTransition(const AnimTransition& t) {
    // A cut: the source exits before the destination enters, and mNext is not used.
    if (t.duration <= 0) {
        StateRun old = mCur;
        mCur = {};
        ExitState(old);
        EnterState(t.to, t.offset, false);
        return;
    }
    // Set before EnterState, because OnStateEnter may start a fade of its own, whose numbers must
    // not be overwritten.
    mFadeTime = 0;
    mFadeDuration = t.duration;
    EnterState(t.to, t.offset, true);
}

bool Animator::FireEvents(StateRun& run) {
    const AnimStateDef* d = Def(run.state);
    if (!d || !d->clip || d->clip->Events().empty() || run.time <= run.eventCursor) {
        // When time runs backwards the cursor stays ahead, so events already passed do not fire
        // again on the way forward.
        run.eventCursor = std::max(run.eventCursor, run.time);
        return true;
    }
    const auto& events = d->clip->Events();
    double L = d->length;
    double from = run.eventCursor, to = run.time;
    // Moved before any call, since an event that calls Play replaces the run behind this
    // reference.
    run.eventCursor = to;
    // Pass k covers clip time k*L .. (k+1)*L; a one-shot clip has only pass 0.
    long firstPass = 0, lastPass = 0;
    if (d->loop && L > 0) {
        // Going from 0.9 to 2.3 in a 1-second loop covers passes 0 to 2: an event at 0.25 is tried
        // at 0.25, 1.25 and 2.25 and fires for the last two.
        firstPass = long(std::floor(from / L));
        lastPass = long(std::floor(to / L));
        if (lastPass - firstPass > 1000)
            firstPass = lastPass - 1000;  // a huge step: skip old passes
    }
    uint64_t gen = mGeneration;
    for (long k = firstPass; k <= lastPass; ++k) {
        for (const AnimationEvent& e : events) {
            double at = double(k) * L + e.time;
            // The span excludes its start and includes its end, so an event exactly on a step's
            // end time fires then and not again in the next step.
            if (at <= from || at > to) continue;
            bool received = false;
            // Collect first: a method may add or remove components.
            std::vector<Handle<Component>> receivers;
            for (auto& c : Owner()->Components())
                if (!c->IsDestroyRequested() && c->HasMethod(e.function))
                    receivers.emplace_back(c.get());
            for (auto& h : receivers)
                if (Component* c = h.Get()) received |= c->CallMethod(e.function, e.arg);
            if (!received)
                Log::Warn("Animation event '{}' of clip '{}' on '{}' has no receiver", e.function,
                          d->clip->Name(), Owner()->Path());
            // After a change, the clip and run being walked may no longer be the ones playing, so
            // the remaining events are dropped.
            if (gen != mGeneration || IsDestroyRequested() || !IsActiveAndEnabled()) return false;
        }
    }
    return true;
}

void Animator::Advance(float dt) {
    if (!mCtl || mCur.state < 0) return;
    float step = dt * mSpeed;
    uint64_t gen = mGeneration;

    const AnimStateDef* cur = Def(mCur.state);
    mCur.time += double(step * cur->speed);
    if (mNext.state >= 0) {
        mNext.time += double(step * Def(mNext.state)->speed);
        // The fade follows the animator's speed but not the states' own: at speed 2 a 0.5-second
        // fade takes 0.25 seconds. The absolute value lets it finish when playing backwards too.
        mFadeTime += std::fabs(step);
    }

    // When an event changed the state, the rest of this step is skipped, the pose included.
    if (!FireEvents(mCur)) return;
    if (mNext.state >= 0 && !FireEvents(mNext)) return;

    // Behaviour updates.
    for (StateRun* run : {&mCur, &mNext}) {
        if (run->state < 0) continue;
        AnimatorStateInfo info = Info(*run);
        for (auto& b : mBehaviours[size_t(run->state)]) {
            b->OnStateUpdate(*this, info);
            // A switch made here ends both loops and skips the transition check, but the pose
            // below is still applied, from the new state.
            if (gen != mGeneration) break;
        }
        if (gen != mGeneration) break;
    }

    // Transitions: finish a cross-fade, or look for one to start.
    if (gen == mGeneration) {
        if (mNext.state >= 0) {
            if (mFadeTime >= mFadeDuration) {
                StateRun old = mCur;
                // The destination keeps its time and event cursor, so its clip runs on without a
                // restart. Its OnStateEnter already ran when the fade began.
                mCur = mNext;
                mNext = {};
                ++mGeneration;
                ExitState(old);
            }
        } else {
            // Reached only when no fade runs, so a trigger set during a fade waits for its end.
            // Any-state transitions are tried first, and the first match in a list wins.
            float nt = Info(mCur).normalizedTime;
            const AnimTransition* fire = nullptr;
            for (const AnimTransition& t : mCtl->AnyStateTransitions()) {
                // Otherwise a condition that stays true would keep re-entering the state it leads
                // to.
                if (t.to == mCur.state && !t.canTransitionToSelf) continue;
                if (ConditionsHold(t)) {
                    fire = &t;
                    break;
                }
            }
            if (!fire)
                for (const AnimTransition& t : Def(mCur.state)->transitions) {
                    // As the time is not wrapped, an exit time of 0.75 in a looping state stays
                    // reached in later passes.
                    if (t.hasExitTime && nt < t.exitTime) continue;
                    if (ConditionsHold(t)) {
                        fire = &t;
                        break;
                    }
                }
            if (fire) {
                // Cleared before OnStateEnter can run, so a trigger set there survives.
                ConsumeTriggers(*fire);
                StartTransition(*fire);
            }
        }
    }
    ApplyPose();
}

const Animator::Binding& Animator::BindingFor(const AnimationClip* clip) {
    // Paths are looked up on a clip's first use and kept until SetController, so objects added or
    // renamed later are not picked up.
    auto it = mBindings.find(clip);
    if (it != mBindings.end()) return it->second;
    Binding b;
    for (const ClipCurve& c : clip->Curves()) {
        SceneObject* target = c.path.empty() ? Owner() : Owner()->Find(c.path);
        if (!target)
            Log::Warn("Animation clip '{}': '{}' has no descendant '{}'", clip->Name(),
                      Owner()->Path(), c.path);
        // A missing target still takes a place, which keeps targets[i] matched to curve i.
        b.targets.emplace_back(target);
    }
    return mBindings.emplace(clip, std::move(b)).first->second;
}

// Sums each property of each target over both runs by weight, then divides by the total weight.
// Values 2 at weight 0.75 and 6 at 0.25 give 1.5 + 1.5 = 3. A property animated by one side only
// gets that side's value in full: 6 * 0.25 / 0.25 = 6.
void Animator::ApplyPose() {
    struct Slot {
        SceneObject* target;
        const AnimProperty* prop;
        float v[4];
        float w;
    };
    std::vector<Slot> slots;
    auto sample = [&](const StateRun& run, float weight) {
        const AnimStateDef* d = Def(run.state);
        if (!d || !d->clip || weight <= 0) return;
        double L = d->length;
        double t = run.time;
        // The second fmod brings negative times into range: with length 2, -0.5 becomes 1.5 and 5
        // becomes 1. A one-shot clip holds its end.
        if (L > 0) t = d->loop ? std::fmod(std::fmod(t, L) + L, L) : std::clamp(t, 0.0, L);
        const Binding& b = BindingFor(d->clip.get());
        const auto& curves = d->clip->Curves();
        for (size_t i = 0; i < curves.size(); ++i) {
            SceneObject* target = b.targets[i].Get();
            if (!target) continue;
            const ClipCurve& c = curves[i];
            float v[4] = {0, 0, 0, 0};
            c.curve.Evaluate(float(t), v);
            Slot* slot = nullptr;
            for (auto& s : slots)
                if (s.target == target && s.prop == c.property) slot = &s;
            if (!slot) {
                slots.push_back({target, c.property, {0, 0, 0, 0}, 0});
                slot = &slots.back();
            }
            int n = c.property->dimension;
            if (c.property->discrete) {  // flags take the heavier side
                // With >= the destination, sampled second, wins at an even split.
                if (weight >= slot->w) std::copy(v, v + n, slot->v);
                slot->w = std::max(slot->w, weight);
                continue;
            }
            float sign = 1;
            if (c.property->quaternion && slot->w > 0) {
                // A quaternion and its negative are the same rotation, so one pointing away from
                // the sum is flipped. Unflipped, (0,0,0,1) and (0,0,0,-1) at half weight each
                // would cancel to zero.
                float dot = 0;
                for (int k = 0; k < 4; ++k) dot += slot->v[k] * v[k];
                if (dot < 0) sign = -1;
            }
            for (int k = 0; k < n; ++k) slot->v[k] += v[k] * weight * sign;
            slot->w += weight;
        }
    };
    float fade = mNext.state >= 0 && mFadeDuration > 0
                     ? std::clamp(mFadeTime / mFadeDuration, 0.0f, 1.0f)
                     : 0.0f;
    sample(mCur, 1 - fade);
    if (mNext.state >= 0) sample(mNext, fade);
    for (Slot& s : slots) {
        int n = s.prop->dimension;
        if (!s.prop->discrete && s.w > 0)
            for (int k = 0; k < n; ++k) s.v[k] /= s.w;
        if (s.prop->quaternion) {
            float len =
                std::sqrt(s.v[0] * s.v[0] + s.v[1] * s.v[1] + s.v[2] * s.v[2] + s.v[3] * s.v[3]);
            // Parts that cancel out give no rotation to apply, so the target keeps the one it has.
            if (len <= 0) continue;
        }
        s.prop->apply(*s.target, s.v);
    }
}

void Animator::DumpState(nlohmann::json& out) const {
    out["state"] = CurrentStateName();
    out["normalizedTime"] = CurrentStateInfo().normalizedTime;
    if (mNext.state >= 0) out["nextState"] = Def(mNext.state)->name;
    nlohmann::json params = nlohmann::json::object();
    if (mCtl)
        for (size_t i = 0; i < mParams.size(); ++i) {
            // Relies on mParams having the order of the controller's parameters. Values are turned
            // back from floats into the type each parameter declares.
            const AnimParamDef& p = mCtl->Parameters()[i];
            switch (p.type) {
                case AnimParamType::Bool:
                case AnimParamType::Trigger:
                    params[p.name] = mParams[i] != 0;
                    break;
                case AnimParamType::Int:
                    params[p.name] = int(std::lround(mParams[i]));
                    break;
                case AnimParamType::Float:
                    params[p.name] = mParams[i];
                    break;
            }
        }
    out["parameters"] = params;
}

}  // namespace eng
