/*
 * Draws an entry of the id array at each entry to the state and writes it to the animator's int
 * parameter; an array too short to draw from logs a warning but still yields a value.
 */
#include "game/gameplay/crash/IdleStateMachine.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"

namespace crumble {

ENG_REGISTER_STATE_BEHAVIOUR(IdleStateMachine);

void IdleStateMachine::Reflect(eng::FieldVisitor& v) {
    v.Field("m_parametersName", m_parametersName);
    v.Field("m_stateIDArray", m_stateIDArray);
}

int IdleStateMachine::PickVariant() const {
    if (m_stateIDArray.size() < 2) {
        // Nothing but entry 0, which is never picked: keep the one there is.
        return m_stateIDArray.empty() ? 0 : m_stateIDArray[0];
    }
    // Both bounds are included: five entries give an index from 1 to 4, and two entries always
    // give 1.
    int index = eng::Random::Range(1, int(m_stateIDArray.size()) - 1);
    return m_stateIDArray[size_t(index)];
}

void IdleStateMachine::OnStateEnter(eng::Animator& animator, const eng::AnimatorStateInfo&) {
    if (m_stateIDArray.size() < 2)
        eng::Log::Warn("IdleStateMachine: m_stateIDArray needs two entries or more");
    animator.SetInteger(m_parametersName, PickVariant());
}

}  // namespace crumble
