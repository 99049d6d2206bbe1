#pragma once
// The state machine of an animator, loaded by path (Resources::Load<AnimatorController>(
// "Animations/Figure/Controller"), a .json file) and shared by every animator that uses it.
//
//   { "parameters": [ {"name": "Idle", "type": "bool"}, {"name": "IdleNo", "type": "int",
//   "default": 1},
//                     {"name": "Speed", "type": "float"}, {"name": "Hit", "type": "trigger"} ],
//     "defaultState": "Idle",                 // default: the first state
//     "states": [
//       { "name": "Idle",
//         "clip": "Animations/Figure/Idle",   // a clip path, an inline clip object, or none
//         "speed": 1, "loop": true,           // loop: default from the clip
//         "length": 1,                        // seconds, only for a state without a clip
//         "behaviours": [ {"type": "IdleStateMachine", "m_parametersName": "IdleNo"} ],
//         "transitions": [
//           { "to": "Fall", "conditions": [ {"param": "Fall", "op": "true"} ],
//             "hasExitTime": false, "exitTime": 1, "duration": 0.1, "offset": 0 } ] } ],
//     "anyState": [ { "to": "Die", "conditions": [ {"param": "Die", "op": "true"} ],
//                     "canTransitionToSelf": false } ] }
//
// Condition ops: "true", "false" (bools and triggers), ">", "<", "==", "!=" with "value"
// (ints and floats). A transition fires when all its conditions hold and, with an exit time,
// once the state's normalised time has reached it; it consumes the triggers it tested.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace eng {

enum class AnimParamType { Float, Int, Bool, Trigger };

struct AnimParamDef {
    std::string name;
    AnimParamType type = AnimParamType::Float;
    float defaultValue = 0;
};

enum class AnimCondOp { True, False, Greater, Less, Equals, NotEqual };

struct AnimCondition {
    int param = -1;
    AnimCondOp op = AnimCondOp::True;
    float value = 0;
};

struct AnimTransition {
    int to = -1;
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;                // normalised time of the source state
    float duration = 0;                // seconds of cross-fade
    float offset = 0;                  // normalised start time in the destination
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimBehaviourDesc {
    std::string type;
    nlohmann::json fields;
};

struct AnimStateDef {
    std::string name;
    std::string clipPath;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1;
    bool loop = false;
    float length = 1;  // seconds of one pass (the clip's, or the state's own)
    std::vector<AnimTransition> transitions;
    std::vector<AnimBehaviourDesc> behaviours;
};

class AnimatorController {
public:
    const std::string& Name() const { return mName; }
    const std::vector<AnimParamDef>& Parameters() const { return mParams; }
    const std::vector<AnimStateDef>& States() const { return mStates; }
    const std::vector<AnimTransition>& AnyStateTransitions() const { return mAnyState; }
    int DefaultState() const { return mDefault; }

    // Index by name, -1 when absent.
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;

    // Builds a controller; problems (unknown states, parameters, behaviour types, clips) are
    // appended to errors and the offending part left out. nullptr when it has no states.
    static std::shared_ptr<AnimatorController> Parse(const nlohmann::json& doc,
                                                     const std::string& label,
                                                     std::vector<std::string>* errors);

    static std::vector<std::string> Extensions() { return {".json"}; }
    static std::shared_ptr<AnimatorController> LoadFile(const std::filesystem::path& file,
                                                        const std::string& path);

private:
    std::string mName;
    std::vector<AnimParamDef> mParams;
    std::vector<AnimStateDef> mStates;
    std::vector<AnimTransition> mAnyState;
    int mDefault = 0;
};

}  // namespace eng
