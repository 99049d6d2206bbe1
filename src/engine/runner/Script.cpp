/*
 * Reads a script into a time-ordered event list, plays it back frame by frame, and turns live
 * input into the same JSON. Load checks and sorts the entries, then Feed moves the index mNext
 * through them, sending pointer and key events to the Input queue and running the rest directly. A
 * tap spans two Feed calls, with mPendingUp holding the release; a covered UI element makes the
 * index step back so that the tap is retried. Custom kinds are looked up in mKinds both on loading
 * and on playing, so they must be added before Load.
 */
#include "engine/runner/Script.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/JsonText.h"
#include "engine/input/Input.h"

namespace eng {
namespace {
// Takes exactly two numbers and leaves out untouched on failure. The types are tested first
// because get throws on a value that is not a number.
bool ReadPoint(const nlohmann::json& j, glm::vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}
}  // namespace

void ScriptPlayer::AddEventKind(const std::string& key, ScriptEventKind kind) {
    // A second kind under the same key replaces the first. Load tests the built-in keys before
    // these, so a kind called "tap" would not be reached.
    mKinds[key] = std::move(kind);
}

bool ScriptPlayer::Load(const std::string& text, std::string& error) {
    std::string why = "not an array";
    auto doc = ParseJson(text, &why);
    if (!doc || !doc->is_array()) {
        error = "script: expected a JSON array of events (" + why + ")";
        return false;
    }
    const nlohmann::json& j = *doc;
    mEvents.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        auto& e = j[i];
        std::string where = "script entry " + std::to_string(i);
        if (!e.is_object() || !e.contains("t") || !e["t"].is_number()) {
            error = where + ": needs a number \"t\"";
            return false;
        }
        ScriptEvent ev;
        ev.t = e["t"].get<double>();
        bool ok = true;
        // One entry gives one event, and the first key matched in this chain wins: an entry with
        // both "down" and "up" is a down.
        if (e.contains("down"))
            ev.kind = ScriptEvent::Down, ok = ReadPoint(e["down"], ev.pos);
        else if (e.contains("move"))
            ev.kind = ScriptEvent::Move, ok = ReadPoint(e["move"], ev.pos);
        else if (e.contains("up"))
            ev.kind = ScriptEvent::Up, ok = ReadPoint(e["up"], ev.pos);
        else if (e.contains("key_down") || e.contains("key_up")) {
            bool down = e.contains("key_down");
            auto& k = down ? e["key_down"] : e["key_up"];
            ev.kind = down ? ScriptEvent::KeyDown : ScriptEvent::KeyUp;
            // Unknown key names fail here, so Feed can turn the stored text back into a key
            // without checking it again.
            ok = k.is_string() && KeyFromName(k.get<std::string>()) != Key::None;
            if (ok) ev.text = k.get<std::string>();
        } else if (e.contains("focus")) {
            ev.kind = ScriptEvent::Focus;
            ok = e["focus"].is_boolean();
            if (ok) ev.flag = e["focus"].get<bool>();
        } else if (e.contains("tap") || e.contains("tap_ui")) {
            bool ui = e.contains("tap_ui");
            auto& p = ui ? e["tap_ui"] : e["tap"];
            ev.kind = ui ? ScriptEvent::TapUi : ScriptEvent::Tap;
            ok = p.is_string();
            if (ok) ev.text = p.get<std::string>();
        } else if (auto kind = std::find_if(mKinds.begin(), mKinds.end(),
                                            [&](auto& k) { return e.contains(k.first); });
                   kind != mKinds.end()) {
            // mKinds is ordered by key, so an entry holding two registered keys runs as the
            // alphabetically first one.
            ev.kind = ScriptEvent::Custom;
            ev.text = kind->first;
            ev.value = e[kind->first];
            std::string problem = kind->second.check ? kind->second.check(ev.value) : "";
            if (!problem.empty()) {
                error = where + ": \"" + kind->first + "\" " + problem + " in " + e.dump();
                return false;
            }
        } else {
            ok = false;
        }
        if (!ok) {
            error = where + ": unknown or malformed event " + JsonSnippet(e, 200);
            return false;
        }
        mEvents.push_back(ev);
    }
    // Feed stops at the first event not yet due, so the list must rise in time. A stable sort
    // keeps file order for equal times: a move and a down both at 1.2 stay in the order written.
    std::stable_sort(mEvents.begin(), mEvents.end(), [](auto& a, auto& b) { return a.t < b.t; });
    mNext = 0;
    return true;
}

void ScriptPlayer::Feed(Engine& engine, double now) {
    if (mPendingUp) {
        Input::QueuePointerUp(*mPendingUp);
        mPendingUp.reset();
        return;  // a tap's down and up are one frame apart; later events wait a frame
    }
    // The tolerance absorbs rounding in a summed clock: ten steps of 0.1 add up to
    // 0.9999999999999999, and an event at 1.0 is still due on that frame.
    while (mNext < mEvents.size() && mEvents[mNext].t <= now + 1e-9) {
        const ScriptEvent& ev = mEvents[mNext++];
        switch (ev.kind) {
            case ScriptEvent::Down:
                Input::QueuePointerDown(ev.pos);
                break;
            case ScriptEvent::Move:
                Input::QueuePointerMove(ev.pos);
                break;
            case ScriptEvent::Up:
                Input::QueuePointerUp(ev.pos);
                break;
            case ScriptEvent::KeyDown:
                Input::QueueKey(KeyFromName(ev.text), true);
                break;
            case ScriptEvent::KeyUp:
                Input::QueueKey(KeyFromName(ev.text), false);
                break;
            case ScriptEvent::Focus:
                engine.SetFocus(ev.flag);
                break;
            case ScriptEvent::Custom: {
                auto kind = mKinds.find(ev.text);
                if (kind != mKinds.end() && kind->second.run) kind->second.run(engine, ev.value);
                break;
            }
            case ScriptEvent::Tap:
            case ScriptEvent::TapUi: {
                // The point is worked out again on each retry, so an element that moved while
                // covered is tapped where it is now.
                auto p = ev.kind == ScriptEvent::Tap ? ResolveWorldPoint(engine, ev.text)
                                                     : ResolveUiPoint(engine, ev.text);
                if (!p) {
                    std::string msg = "script at t=" + std::to_string(ev.t) + ": cannot tap '" +
                                      ev.text + "' (no such object, or not on screen)";
                    Log::Error("{}", msg);
                    mProblems.push_back(msg);
                    break;
                }
                if (ev.kind == ScriptEvent::TapUi) {
                    // Pressed under a cover (the loading screen fading out, say), the tap
                    // would reach the cover and nothing else: wait for the element instead.
                    std::string cover = UiCoverAt(engine, ev.text, *p);
                    if (!cover.empty()) {
                        // -1 means no wait is running. The start time is set once per wait, so the
                        // warning is logged once and the limit counts from the first covered
                        // frame.
                        if (mCoveredSince < 0) {
                            mCoveredSince = now;
                            Log::Warn("script at t={:.3f}: '{}' is under '{}'; the tap waits", ev.t,
                                      ev.text, cover);
                        }
                        // Covered since 2.0, the tap is retried on each frame up to 7.0; after
                        // that it is dropped and the events behind it go on.
                        if (now - mCoveredSince <= TAP_WAIT_SECONDS) {
                            --mNext;  // this event and the ones after it wait
                            return;
                        }
                        std::string msg = fmt::format(
                            "script at t={:.3f}: cannot tap '{}': under '{}' for {:.0f} s", ev.t,
                            ev.text, cover, TAP_WAIT_SECONDS);
                        Log::Error("{}", msg);
                        mProblems.push_back(msg);
                        mCoveredSince = -1;
                        break;
                    }
                    if (mCoveredSince >= 0)
                        Log::Info("script at t={:.3f}: tapped '{}' at t={:.3f}, once uncovered",
                                  ev.t, ev.text, now);
                    mCoveredSince = -1;
                }
                Input::QueuePointerMove(*p);
                Input::QueuePointerDown(*p);
                // The next Feed sends only this release, so events due together with the tap run
                // two calls later at the earliest: press, release, then the rest.
                mPendingUp = *p;
                return;
            }
        }
    }
}

// The callback keeps raw pointers to this recorder and the engine, so both must stay alive until
// Stop. Earlier events are kept, so a second Start appends.
void ScriptRecorder::Start(Engine& engine) {
    Engine* e = &engine;
    Input::SetRecorder([this, e](const Input::Event& ev) {
        nlohmann::json j;
        // Input is applied after the frame's clock has moved on; a script feeds its events
        // before the frame, at the time the frame starts. Stamping with that start makes a
        // replay apply every event in the same frame as the recorded run did.
        j["t"] = e->Clock().time - e->Clock().deltaTime;
        switch (ev.kind) {
            case Input::Event::Down:
                j["down"] = {ev.pos.x, ev.pos.y};
                break;
            case Input::Event::Move:
                j["move"] = {ev.pos.x, ev.pos.y};
                break;
            case Input::Event::Up:
                j["up"] = {ev.pos.x, ev.pos.y};
                break;
            case Input::Event::KeyDown:
                j["key_down"] = KeyName(ev.key);
                break;
            case Input::Event::KeyUp:
                j["key_up"] = KeyName(ev.key);
                break;
        }
        // Consecutive moves within one frame collapse to the last one.
        if (ev.kind == Input::Event::Move && !mEvents.empty() && mEvents.back().contains("move") &&
            mEvents.back()["t"] == j["t"])
            mEvents.back() = j;
        else
            mEvents.push_back(j);
    });
}

void ScriptRecorder::Stop() {
    Input::SetRecorder(nullptr);
}

bool ScriptRecorder::Save(const std::string& file) const {
    std::ofstream out(file);
    if (!out) return false;
    // Invalid UTF-8 is written as the replacement character; the default handler would throw
    // instead.
    out << mEvents.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return bool(out);
}

}  // namespace eng
