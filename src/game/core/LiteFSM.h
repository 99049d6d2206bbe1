#pragma once
// A small string-keyed state machine: one LiteFSMState per named state, a pending switch
// that takes effect at the next Update (exit of the old state, then enter of the new one,
// and no update callback in that frame), a lock that ignores requests, and typed parameter
// tables the states share. Main thread only.
//
//   VX::LiteFSM fsm;
//   fsm.Add("Idle", onEnter, onUpdate, onExit);
//   fsm.SetNextState("Idle");   // entered at the next Update
//   fsm.Update(dt);

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace crumble::VX {

class LiteFSM;

class LiteFSMState {
public:
    using Callback = std::function<void(LiteFSMState&)>;

    LiteFSMState() = default;
    virtual ~LiteFSMState() = default;

    std::string Name;
    // The state that was current when this one was entered ("None": there was none).
    std::string LastState = "None";
    // Seconds and updates since this state was entered.
    float TickTime = 0;
    int LoopTimes = 0;
    LiteFSM* Performer = nullptr;
    std::vector<Callback> OnUpdate, OnEnter, OnExit;

    // LoopTimes + 1, then every update callback.
    virtual void OnNotifyUpdate();
    // LoopTimes = 0, then every enter callback.
    virtual void OnNotifyEnter();
    // Every exit callback.
    virtual void OnNotifyExit();
};

class LiteFSM {
public:
    static constexpr const char* NONE = "None";

    LiteFSM() = default;
    LiteFSM(const LiteFSM&) = delete;
    LiteFSM& operator=(const LiteFSM&) = delete;

    // The state entered last, or nullptr before the first switch (and after Clear).
    LiteFSMState* CurState() const { return mCurState; }
    // The pending state's name, "None" when no switch is pending.
    const std::string& NextState() const { return mNextState; }
    // Asks for a switch at the next Update. Ignored while StateLocked; naming the current
    // state cancels a pending switch instead of re-entering it. The name must be added.
    // Asked from an exit callback, the request is dropped with a warning: the switch that
    // runs the callback clears the pending name.
    void SetNextState(const std::string& name);
    bool StateLocked = false;

    // Adds `state` under `name` (sets its Name and Performer). A name added twice is a
    // caller error: logged, and the first state stays.
    void Add(const std::string& name, std::shared_ptr<LiteFSMState> state);
    // A plain state with one callback of each kind (empty functions are skipped).
    void Add(const std::string& name, LiteFSMState::Callback onEnter,
             LiteFSMState::Callback onUpdate, LiteFSMState::Callback onExit);
    // The state added under `name`, or nullptr.
    LiteFSMState* Find(const std::string& name) const;

    // Runs a pending switch, or else updates the current state.
    void Update(float deltaTime);
    // Forgets the current state and every state; the pending name and parameters stay.
    void Clear();

    // ---- parameters shared by the states: insert or overwrite; absent names give the default
    void SetIntParam(const std::string& name, std::int32_t v) { mIntParams[name] = v; }
    void SetFloatParam(const std::string& name, float v) { mFloatParams[name] = v; }
    void SetLongParam(const std::string& name, std::int64_t v) { mLongParams[name] = v; }
    void SetBoolParam(const std::string& name, bool v) { mBoolParams[name] = v; }
    void SetStringParam(const std::string& name, std::string v) {
        mStringParams[name] = std::move(v);
    }
    void SetVec3Param(const std::string& name, const glm::vec3& v) { mVec3Params[name] = v; }
    void SetSceneObjParam(const std::string& name, eng::SceneObject* v) {
        mSceneObjectParams[name] = eng::Handle<eng::SceneObject>(v);
    }
    std::int32_t GetIntParam(const std::string& name, std::int32_t def = 0) const {
        return Get(mIntParams, name, def);
    }
    float GetFloatParam(const std::string& name, float def = 0) const {
        return Get(mFloatParams, name, def);
    }
    std::int64_t GetLongParam(const std::string& name, std::int64_t def = 0) const {
        return Get(mLongParams, name, def);
    }
    bool GetBoolParam(const std::string& name, bool def = false) const {
        return Get(mBoolParams, name, def);
    }
    std::string GetStringParam(const std::string& name, const std::string& def = "") const {
        return Get(mStringParams, name, def);
    }
    glm::vec3 GetVec3Param(const std::string& name, const glm::vec3& def = glm::vec3(0)) const {
        return Get(mVec3Params, name, def);
    }
    // A destroyed object reads as none.
    eng::SceneObject* GetSceneObjParam(const std::string& name,
                                       eng::SceneObject* def = nullptr) const {
        auto it = mSceneObjectParams.find(name);
        return it == mSceneObjectParams.end() ? def : it->second.Get();
    }

private:
    template <class M, class V>
    static V Get(const M& map, const std::string& name, const V& def) {
        auto it = map.find(name);
        return it == map.end() ? def : it->second;
    }

    std::map<std::string, std::shared_ptr<LiteFSMState>> mStates;
    std::map<std::string, std::int32_t> mIntParams;
    std::map<std::string, float> mFloatParams;
    std::map<std::string, std::int64_t> mLongParams;
    std::map<std::string, bool> mBoolParams;
    std::map<std::string, std::string> mStringParams;
    std::map<std::string, glm::vec3> mVec3Params;
    std::map<std::string, eng::Handle<eng::SceneObject>> mSceneObjectParams;
    LiteFSMState* mCurState = nullptr;
    std::string mNextState = NONE;
    LiteFSMState* mExiting = nullptr;  // the state whose exit callbacks run
};

}  // namespace crumble::VX
