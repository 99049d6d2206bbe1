#pragma once
// A keyframed animation loaded by path (Resources::Load<AnimationClip>("Animations/Figure/Idle"),
// a .json file). Curves drive properties (see AnimProperty.h) of the animated object or of
// a descendant named by a relative path; events call a named method on the components of
// the animated object when the play head passes their time.
//
//   { "length": 1.0,             // seconds; default: the last key or event
//     "loop": false,
//     "curves": [ { "path": "Body/Head",       // "" or missing: the animated object itself
//                   "property": "localPosition",
//                   "interp": "smooth",         // "linear" (default), "smooth" or "constant"
//                   "keys": [[0, 0, 1, 0], [0.5, 0, 1.2, 0]] } ],   // [time, values...]
//     "events": [ { "time": 1.0, "function": "AminationEventCallback", "arg": "" } ] }

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimProperty.h"
#include "engine/anim/AnimationCurve.h"

namespace eng {

struct AnimationEvent {
    float time = 0;
    std::string function;
    std::string arg;
};

struct ClipCurve {
    std::string path;
    const AnimProperty* property = nullptr;
    AnimationCurve curve;
};

class AnimationClip {
public:
    const std::string& Name() const { return mName; }
    float Length() const { return mLength; }
    bool Loop() const { return mLoop; }
    const std::vector<ClipCurve>& Curves() const { return mCurves; }
    const std::vector<AnimationEvent>& Events() const { return mEvents; }  // sorted by time

    // Builds a clip from JSON; problems are appended to errors (prefixed with the label) and
    // the offending curve or event is left out. nullptr only when the document is unusable.
    static std::shared_ptr<AnimationClip> Parse(const nlohmann::json& doc, const std::string& label,
                                                std::vector<std::string>* errors);
    // Code-built clips (tools, tests).
    AnimationClip(std::string name, float length, bool loop)
        : mName(std::move(name)), mLength(length), mLoop(loop) {}
    void AddCurve(ClipCurve curve) { mCurves.push_back(std::move(curve)); }
    void AddEvent(AnimationEvent e);

    static std::vector<std::string> Extensions() { return {".json"}; }
    static std::shared_ptr<AnimationClip> LoadFile(const std::filesystem::path& file,
                                                   const std::string& path);

private:
    std::string mName;
    float mLength = 0;
    bool mLoop = false;
    std::vector<ClipCurve> mCurves;
    std::vector<AnimationEvent> mEvents;
};

}  // namespace eng
