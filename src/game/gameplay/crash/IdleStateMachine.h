#pragma once
// A state behaviour for a figure's idle state: each time the animator enters the state it
// sets an int parameter to a random idle variant. The first entry of the array is never
// picked (with the default array the variant is 2, 3, 4 or 5), so the plain idle of entry 0
// only plays before the first pick.

#include <string>
#include <vector>

#include "engine/anim/StateBehaviour.h"

namespace crumble {

class IdleStateMachine : public eng::StateBehaviour {
    ENG_STATE_BEHAVIOUR(IdleStateMachine)
public:
    std::string m_parametersName = "IdleNo";
    std::vector<int> m_stateIDArray{1, 2, 3, 4, 5};

    // The variant for a draw; exposed for tests. Needs at least two entries.
    int PickVariant() const;

    void Reflect(eng::FieldVisitor& v) override;
    void OnStateEnter(eng::Animator& animator, const eng::AnimatorStateInfo& info) override;
};

}  // namespace crumble
