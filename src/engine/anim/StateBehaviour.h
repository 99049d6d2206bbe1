#pragma once
// Code attached to animator states in data: each entry of a state's "behaviours" list names
// a registered type and sets its fields, e.g. {"type": "IdleStateMachine",
// "m_parametersName": "IdleNo"}. Every animator gets its own instances when its controller
// is set. The animator calls OnStateEnter when it enters the state (at the start of a
// transition into it), OnStateUpdate each frame while the state plays, and OnStateExit when
// it leaves (at the end of the transition out of it).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class Animator;
class FieldVisitor;

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;  // play time / length; counts loops (1.5 = half into the 2nd pass)
    float length = 0;          // seconds of one pass
    bool loop = false;
    float speed = 1;
};

class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual const char* TypeName() const = 0;
    // Fields a controller file may set; same visitor as component fields.
    virtual void Reflect(FieldVisitor&) {}

    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&) {}
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&) {}
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&) {}
};

class StateBehaviourRegistry {
public:
    using Factory = std::function<std::unique_ptr<StateBehaviour>()>;
    template <class T>
    static bool Register(const char* name) {
        return RegisterFactory(name, [] { return std::unique_ptr<StateBehaviour>(new T()); });
    }
    static bool RegisterFactory(std::string name, Factory f);
    // A new behaviour, or nullptr when no type has that name.
    static std::unique_ptr<StateBehaviour> Create(std::string_view name);
    static bool Has(std::string_view name);
};

}  // namespace eng

// Declares the type name of a state behaviour; pair it with ENG_REGISTER_STATE_BEHAVIOUR.
#define ENG_STATE_BEHAVIOUR(Type)                          \
public:                                                    \
    static constexpr const char* STATIC_TYPE_NAME = #Type; \
    const char* TypeName() const override {                \
        return STATIC_TYPE_NAME;                           \
    }

#define ENG_BEHAVIOUR_CONCAT_(a, b) a##b
#define ENG_BEHAVIOUR_CONCAT(a, b) ENG_BEHAVIOUR_CONCAT_(a, b)
#define ENG_REGISTER_STATE_BEHAVIOUR(Type)                                       \
    static const bool ENG_BEHAVIOUR_CONCAT(sBehaviourRegistered_, __COUNTER__) = \
        ::eng::StateBehaviourRegistry::Register<Type>(Type::STATIC_TYPE_NAME)
