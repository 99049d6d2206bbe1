/*
 * Turns queued pointer and key events into state that the game polls, and keeps the screen size
 * and safe area. The Queue calls append under a lock; BeginFrame takes the whole queue, clears the
 * one-frame flags and replays the events in order. The polling calls read that state without the
 * lock, so they belong on the thread that runs BeginFrame. The screen values are a separate state
 * with no lock or queue, and a change to them shows at once.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "engine/core/ProcessState.h"

namespace eng {
namespace {
// Relies on P being the last key. A key added after it would index past the end of the arrays
// below.
constexpr size_t KEY_COUNT = size_t(Key::P) + 1;

// The mutex guards `queue`; the remaining state is what BeginFrame produces from it.
struct InputState {
    std::mutex mutex;
    std::vector<Input::Event> queue;
    glm::vec2 pos{0};
    bool held = false, down = false, up = false;
    std::array<bool, KEY_COUNT> keyHeld{}, keyDown{}, keyUp{};
    bool multiTouch = true;
    std::function<void(const Input::Event&)> recorder;
};
InputState& S() {
    static InputState s;
    return s;
}

struct ScreenState {
    int w = 540, h = 960;
    bool safeSet = false;
    Screen::Rect safe{0, 0, 540, 960};
    // A simulated notch: insets that follow the screen size.
    bool insetsSet = false;
    float insetTop = 0, insetBottom = 0;
};
ScreenState& Scr() {
    static ScreenState s;
    return s;
}

// Indexed by the value of Key, so the order must match the enum: entry 6 is "Left" and Key::Left
// is 6.
constexpr const char* KEY_NAMES[KEY_COUNT] = {
    "None", "F5",   "Escape", "Space", "Return", "Backspace", "Left", "Right",
    "Up",   "Down", "A",      "D",     "S",      "W",         "R",    "P"};
}  // namespace

const char* KeyName(Key k) {
    return KEY_NAMES[size_t(k)];
}

// The match is exact, including case. An unknown name gives Key::None, the same answer as "None".
Key KeyFromName(std::string_view name) {
    for (size_t i = 0; i < KEY_COUNT; ++i)
        if (name == KEY_NAMES[i]) return Key(i);
    return Key::None;
}

glm::vec2 Input::PointerPosition() {
    return S().pos;
}
bool Input::PointerDown() {
    return S().down;
}
bool Input::PointerHeld() {
    return S().held;
}
bool Input::PointerUp() {
    return S().up;
}
bool Input::KeyDown(Key k) {
    return S().keyDown[size_t(k)];
}
bool Input::KeyHeld(Key k) {
    return S().keyHeld[size_t(k)];
}
bool Input::KeyUp(Key k) {
    return S().keyUp[size_t(k)];
}
void Input::SetMultiTouch(bool enabled) {
    S().multiTouch = enabled;
}
bool Input::MultiTouch() {
    return S().multiTouch;
}

void Input::QueuePointerDown(glm::vec2 pos) {
    std::lock_guard l(S().mutex);
    S().queue.push_back({Event::Down, pos, Key::None});
}
void Input::QueuePointerMove(glm::vec2 pos) {
    std::lock_guard l(S().mutex);
    S().queue.push_back({Event::Move, pos, Key::None});
}
void Input::QueuePointerUp(glm::vec2 pos) {
    std::lock_guard l(S().mutex);
    S().queue.push_back({Event::Up, pos, Key::None});
}
void Input::QueueKey(Key k, bool down) {
    std::lock_guard l(S().mutex);
    S().queue.push_back({down ? Event::KeyDown : Event::KeyUp, {0, 0}, k});
}

void Input::BeginFrame() {
    auto& s = S();
    std::vector<Event> events;
    {
        // The lock covers just the swap. The recorder therefore runs unlocked and may queue events
        // itself; those wait for the next frame.
        std::lock_guard l(s.mutex);
        events.swap(s.queue);
    }
    s.down = s.up = false;
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    for (auto& e : events) {
        // Called before the event is applied, and also for events that change nothing, such as a
        // second Down while held.
        if (s.recorder) s.recorder(e);
        switch (e.kind) {
            case Event::Down:
                s.pos = e.pos;
                // Only a change from released to held counts as going down. A press and release
                // within one frame set both `down` and `up` and leave `held` false, so a quick tap
                // is not lost.
                if (!s.held) s.down = true;
                s.held = true;
                break;
            case Event::Move:
                s.pos = e.pos;
                break;
            case Event::Up:
                s.pos = e.pos;
                if (s.held) s.up = true;
                s.held = false;
                break;
            case Event::KeyDown:
                if (!s.keyHeld[size_t(e.key)]) s.keyDown[size_t(e.key)] = true;
                s.keyHeld[size_t(e.key)] = true;
                break;
            case Event::KeyUp:
                if (s.keyHeld[size_t(e.key)]) s.keyUp[size_t(e.key)] = true;
                s.keyHeld[size_t(e.key)] = false;
                break;
        }
    }
}

// Drops events not yet applied as well as the current state. The recorder stays; the registered
// reset below removes it separately.
void Input::Reset() {
    auto& s = S();
    std::lock_guard l(s.mutex);
    s.queue.clear();
    s.pos = {0, 0};
    s.held = s.down = s.up = false;
    s.keyHeld.fill(false);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.multiTouch = true;
}

ENG_REGISTER_RESET("Input", [] {
    Input::Reset();
    Input::SetRecorder(nullptr);
});

void Input::SetRecorder(std::function<void(const Event&)> fn) {
    S().recorder = std::move(fn);
}

int Screen::Width() {
    return Scr().w;
}
int Screen::Height() {
    return Scr().h;
}
void Screen::SetSize(int w, int h) {
    Scr().w = w;
    Scr().h = h;
    // A fixed safe rectangle is left alone when the size changes.
    if (!Scr().safeSet) Scr().safe = {0, 0, float(w), float(h)};
}
Screen::Rect Screen::SafeArea() {
    const ScreenState& s = Scr();
    if (s.insetsSet) {
        // The bottom inset is limited first and the top gets what remains, so the height cannot go
        // negative: at height 960, insets of 900 below and 100 above become 900 and 60, leaving 0.
        float bottom = std::clamp(s.insetBottom, 0.0f, float(s.h));
        float top = std::clamp(s.insetTop, 0.0f, float(s.h) - bottom);
        return {0, bottom, float(s.w), float(s.h) - top - bottom};
    }
    return s.safe;
}
void Screen::SetSafeArea(Rect r) {
    Scr().safe = r;
    Scr().safeSet = true;
    // SafeArea prefers insets, so they must be switched off for the rectangle to take effect.
    Scr().insetsSet = false;
}
void Screen::SetSafeInsets(float top, float bottom) {
    Scr().insetTop = top;
    Scr().insetBottom = bottom;
    Scr().insetsSet = true;
}
ENG_REGISTER_RESET("Screen", [] { Scr() = ScreenState{}; });

// Keeps the current screen size, unlike the registered reset, which also returns it to 540 by 960.
void Screen::ClearSafeArea() {
    ScreenState& s = Scr();
    s.safeSet = s.insetsSet = false;
    s.insetTop = s.insetBottom = 0;
    s.safe = {0, 0, float(s.w), float(s.h)};
}

}  // namespace eng
