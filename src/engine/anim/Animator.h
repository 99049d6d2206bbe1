#pragma once
// Plays an animator controller on its object: keeps the parameters, runs the state machine,
// samples the current state's clip (cross-fading during transitions) onto the object and its
// descendants, calls state behaviours and fires animation events as named methods on the
// components of its own object (Component::CallMethod), once per pass of the clip.
//
// The animator advances once per frame in the engine's after-update phase (after OnUpdate,
// before OnLateUpdate), by the game clock times its speed (or the real clock when
// "unscaledTime" is set). Enabling it starts the default state afresh; disabling it freezes
// the pose.
//
// Fields in files: "controller" (resource path), "speed", "unscaledTime".

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace eng {

// A field holding an animator controller by resource path.
class AnimatorControllerRef : public ResourceRefBase {
public:
    void SetPath(std::string path) override;
    const char* KindName() const override { return "animator controller"; }
    void Set(std::shared_ptr<AnimatorController> c);
    const std::shared_ptr<AnimatorController>& Get() const;

private:
    mutable std::shared_ptr<AnimatorController> mCtl;
    mutable bool mTried = false;
};

class Animator : public Component {
    ENG_COMPONENT(Animator)
public:
    ~Animator() override;

    // Sets the state machine (new behaviour instances, parameters at their defaults) and
    // enters its default state.
    void SetController(std::shared_ptr<AnimatorController> controller);
    void SetControllerPath(const std::string& path);
    const AnimatorController* Controller() const { return mCtl.get(); }

    // ---- parameters (unknown names are logged once and ignored) -------------------------
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    // A trigger stays set until a transition that tests it fires (or ResetTrigger).
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool HasParameter(const std::string& name) const;

    // ---- states -------------------------------------------------------------------------
    // Jumps to the state now, at a normalised time (cancels a running transition).
    void Play(const std::string& stateName, float normalizedTime = 0);
    // Cross-fades to the state over `duration` seconds.
    void CrossFade(const std::string& stateName, float duration, float normalizedTime = 0);
    // The state playing (the source while a transition runs).
    AnimatorStateInfo CurrentStateInfo() const;
    const std::string& CurrentStateName() const;
    bool IsInTransition() const { return mNext.state >= 0; }
    // The destination of a running transition (empty name when none).
    AnimatorStateInfo NextStateInfo() const;

    float Speed() const { return mSpeed; }
    void SetSpeed(float s) { mSpeed = s; }
    bool UnscaledTime() const { return mUnscaledTime; }
    void SetUnscaledTime(bool on) { mUnscaledTime = on; }

    // The behaviour instances of a state, in data order.
    const std::vector<std::unique_ptr<StateBehaviour>>& Behaviours(
        const std::string& stateName) const;
    template <class T>
    T* GetBehaviour() const {
        for (auto& list : mBehaviours)
            for (auto& b : list)
                if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }

    // Advances by `dt` seconds (before speed): transitions, events, behaviours, pose. The
    // animation system calls it every frame; tests may call it directly.
    void Advance(float dt);

    void Reflect(FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct StateRun {
        int state = -1;
        double time = 0;         // seconds into the state, loops unwrapped
        double eventCursor = 0;  // events up to this time have fired
    };
    struct Binding {
        std::vector<Handle<SceneObject>> targets;  // per curve of the clip
    };

    const AnimStateDef* Def(int state) const;
    AnimatorStateInfo Info(const StateRun& run) const;
    int ParamIndex(const std::string& name, AnimParamType type, const char* what) const;
    void ResetParameters();
    void StartDefault();
    void EnterState(int state, float normalizedTime, bool asNext);
    void ExitState(const StateRun& run);
    void StartTransition(const AnimTransition& t);
    bool ConditionsHold(const AnimTransition& t) const;
    void ConsumeTriggers(const AnimTransition& t);
    bool FireEvents(StateRun& run);  // false when an event changed the state machine
    void ApplyPose();
    const Binding& BindingFor(const AnimationClip* clip);

    AnimatorControllerRef mCtlRef;
    std::shared_ptr<AnimatorController> mCtl;
    float mSpeed = 1;
    bool mUnscaledTime = false;

    std::vector<float> mParams;  // bools and triggers as 0/1
    std::vector<std::vector<std::unique_ptr<StateBehaviour>>> mBehaviours;  // per state
    StateRun mCur, mNext;
    float mFadeTime = 0, mFadeDuration = 0;
    uint64_t mGeneration = 0;  // bumped by every state change (re-entrant events see it)
    std::unordered_map<const AnimationClip*, Binding> mBindings;
    bool mLive = false;  // enabled and running (between OnEnable and OnDisable)
    mutable std::vector<std::string> mWarned;
};

}  // namespace eng
