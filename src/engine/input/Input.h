#pragma once
// The primary pointer (the one finger; mouse button 1 on a desktop) and keys. Device input
// (SDL) and scripted input (headless runs, tests) feed the same queue; the engine applies
// queued events at the start of a frame, so "went down this frame" holds for exactly one
// frame.

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class Key {
    None,
    F5,
    Escape,
    Space,
    Return,
    Backspace,
    Left,
    Right,
    Up,
    Down,
    A,
    D,
    S,
    W,
    R,
    P
};

const char* KeyName(Key k);
Key KeyFromName(std::string_view name);

class Input {
public:
    // Pointer in screen pixels, origin top-left.
    static glm::vec2 PointerPosition();
    static bool PointerDown();  // went down this frame
    static bool PointerHeld();
    static bool PointerUp();  // went up this frame
    static bool KeyDown(Key k);
    static bool KeyHeld(Key k);
    static bool KeyUp(Key k);
    // With multi-touch off (the game's choice) only one touch is ever reported.
    static void SetMultiTouch(bool enabled);
    static bool MultiTouch();

    // ---- feeding (device or script) ---------------------------------------------------
    static void QueuePointerDown(glm::vec2 pos);
    static void QueuePointerMove(glm::vec2 pos);
    static void QueuePointerUp(glm::vec2 pos);
    static void QueueKey(Key k, bool down);
    // Applies queued events; called by the engine at the start of every frame.
    static void BeginFrame();
    static void Reset();

    // Observer of every applied event (the --record flag writes them as a script).
    struct Event {
        enum Kind { Down, Move, Up, KeyDown, KeyUp } kind;
        glm::vec2 pos{0};
        Key key = Key::None;
    };
    static void SetRecorder(std::function<void(const Event&)> fn);
};

// Screen size in pixels and the safe area (overridable to simulate a phone with a notch).
class Screen {
public:
    static int Width();
    static int Height();
    static void SetSize(int w, int h);
    struct Rect {
        float x, y, w, h;
    };
    // Safe area in pixels, origin bottom-left as the UI uses it (the whole screen unless
    // set).
    static Rect SafeArea();
    // A fixed safe rectangle (a phone's report).
    static void SetSafeArea(Rect r);
    // A notch simulated by insets from the top and bottom edges (pixels); the safe area then
    // follows every size change.
    static void SetSafeInsets(float top, float bottom);
    // Back to the whole screen, following later size changes (undoes SetSafeArea and
    // SetSafeInsets; tests restore with this).
    static void ClearSafeArea();
};

}  // namespace eng
