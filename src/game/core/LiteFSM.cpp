#include "game/core/LiteFSM.h"

#include "engine/core/Log.h"

namespace crumble::VX {

void LiteFSMState::OnNotifyUpdate() {
    ++LoopTimes;
    // By index: a callback may add another to the list it is called from.
    for (size_t i = 0; i < OnUpdate.size(); ++i) OnUpdate[i](*this);
}

// The count restarts before the callbacks run, so the first update callback after entry sees
// LoopTimes 1.
void LiteFSMState::OnNotifyEnter() {
    LoopTimes = 0;
    for (size_t i = 0; i < OnEnter.size(); ++i) OnEnter[i](*this);
}

void LiteFSMState::OnNotifyExit() {
    for (size_t i = 0; i < OnExit.size(); ++i) OnExit[i](*this);
}

void LiteFSM::SetNextState(const std::string& name) {
    if (StateLocked) return;
    if (mExiting) {
        // The switch under way clears the pending name once the exit callbacks are done.
        eng::Log::Warn(
            "LiteFSM: '{}' was asked for while '{}' was exiting; dropped (ask from the next "
            "state's enter callback instead)",
            name, mExiting->Name);
        return;
    }
    if (!mCurState || name != mCurState->Name)
        mNextState = name;
    else
        mNextState = NONE;
}

void LiteFSM::Add(const std::string& name, std::shared_ptr<LiteFSMState> state) {
    if (!state) {
        eng::Log::Error("LiteFSM: state '{}' added without a state object", name);
        return;
    }
    // NONE in mNextState means that no switch is pending, so a state of that name could never be
    // entered.
    if (name == NONE) {
        eng::Log::Error("LiteFSM: '{}' is the name of no state and cannot be added", name);
        return;
    }
    if (mStates.count(name)) {
        eng::Log::Error("LiteFSM: state '{}' added twice; the first one stays", name);
        return;
    }
    state->Name = name;
    state->Performer = this;
    mStates.emplace(name, std::move(state));
}

void LiteFSM::Add(const std::string& name, LiteFSMState::Callback onEnter,
                  LiteFSMState::Callback onUpdate, LiteFSMState::Callback onExit) {
    auto state = std::make_shared<LiteFSMState>();
    if (onEnter) state->OnEnter.push_back(std::move(onEnter));
    if (onUpdate) state->OnUpdate.push_back(std::move(onUpdate));
    if (onExit) state->OnExit.push_back(std::move(onExit));
    Add(name, std::move(state));
}

LiteFSMState* LiteFSM::Find(const std::string& name) const {
    auto it = mStates.find(name);
    return it == mStates.end() ? nullptr : it->second.get();
}

void LiteFSM::Update(float deltaTime) {
    if (mNextState != NONE) {
        std::string name = mNextState;
        LiteFSMState* next = Find(name);
        if (!next) {
            // Asking for a state nobody added: drop the request and stay where we are.
            eng::Log::Error("LiteFSM: no state '{}' to switch to (add it first)", name);
            mNextState = NONE;
            return;
        }
        // Both states are held by shared pointer across the callbacks, which may Clear
        // the machine.
        std::shared_ptr<LiteFSMState> keep = mStates.at(name);
        std::shared_ptr<LiteFSMState> leaving = mCurState ? mStates.at(mCurState->Name) : nullptr;
        next->LastState = mCurState ? mCurState->Name : NONE;
        next->TickTime = 0;
        if (leaving) {
            mExiting = leaving.get();
            leaving->OnNotifyExit();
            mExiting = nullptr;
        }
        mNextState = NONE;
        // An exit callback that cleared the machine leaves nothing to enter.
        if (Find(name) != next) return;
        mCurState = next;
        next->OnNotifyEnter();
        return;
    }
    if (mCurState) {
        std::shared_ptr<LiteFSMState> keep = mStates.at(mCurState->Name);
        mCurState->TickTime += deltaTime;
        mCurState->OnNotifyUpdate();
    }
}

// No exit callbacks run here; the pointer is nulled because the map may free the state it points
// to.
void LiteFSM::Clear() {
    mCurState = nullptr;
    mStates.clear();
}

}  // namespace crumble::VX
