#pragma once
// Scripted input for headless runs: a JSON array of timed events (game seconds):
//   {"t": 1.2, "down": [x, y]}  {"t": 1.3, "move": [x, y]}  {"t": 1.4, "up": [x, y]}
//   {"t": 2, "key_down": "F5"}  {"t": 2.1, "key_up": "F5"}  {"t": 3, "focus": false}
//   {"t": 1, "tap": "Scene/Path/To/Object"}   down + up one frame apart at the object's
//                                             world position seen through the main camera
//   {"t": 1, "tap_ui": "Canvas/Panel/Button"} the same at the centre of a UI element
// Screen pixels, origin top-left. A game adds event kinds of its own by key (AddEventKind):
//   {"t": 1, "<key>": <any JSON>}             checked when the script loads, run when due

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Engine;

// An event kind a game adds: `check` returns an error text for a malformed value (empty
// when fine); `run` carries it out on the main thread before the frame at its time.
struct ScriptEventKind {
    std::function<std::string(const nlohmann::json& value)> check;
    std::function<void(Engine&, const nlohmann::json& value)> run;
};

struct ScriptEvent {
    enum Kind { Down, Move, Up, KeyDown, KeyUp, Focus, Tap, TapUi, Custom };
    double t = 0;
    Kind kind = Down;
    glm::vec2 pos{0};
    std::string text;      // key name or object path
    bool flag = false;     // focus state
    nlohmann::json value;  // a game's own event: its value (text holds its key)
};

// Where on screen an object or a UI element is (FrameQueries.cpp asks the renderer and the UI).
std::optional<glm::vec2> ResolveWorldPoint(Engine& e, const std::string& path);
std::optional<glm::vec2> ResolveUiPoint(Engine& e, const std::string& path);
// What a press at `point` would reach instead of the UI element at `path`: the path of the
// element covering it (a loading cover, a dialog), or "" when the element would get it.
std::string UiCoverAt(Engine& e, const std::string& path, glm::vec2 point);

class ScriptPlayer {
public:
    // A "tap_ui" on an element that something covers waits (later events with it) until it
    // is uncovered, this long at most; then it is dropped as an error.
    static constexpr double TAP_WAIT_SECONDS = 5;

    // Adds an event kind under `key` (before Load).
    void AddEventKind(const std::string& key, ScriptEventKind kind);
    // Parses a script; false and `error` set when malformed (names the entry).
    bool Load(const std::string& text, std::string& error);
    // Queues every event due at game time `now` (call before each frame).
    void Feed(Engine& engine, double now);
    bool Finished() const { return mNext >= mEvents.size() && !mPendingUp; }
    double LastTime() const { return mEvents.empty() ? 0 : mEvents.back().t; }
    const std::vector<std::string>& Problems() const { return mProblems; }

private:
    std::vector<ScriptEvent> mEvents;
    std::map<std::string, ScriptEventKind> mKinds;
    size_t mNext = 0;
    std::optional<glm::vec2> mPendingUp;  // second half of a tap
    double mCoveredSince = -1;            // game time the waiting tap_ui found a cover
    std::vector<std::string> mProblems;
};

// Writes the player's input as a script that ScriptPlayer replays (--record).
class ScriptRecorder {
public:
    void Start(Engine& engine);
    void Stop();
    nlohmann::json Script() const { return mEvents; }
    bool Save(const std::string& file) const;

private:
    nlohmann::json mEvents = nlohmann::json::array();
};

}  // namespace eng
