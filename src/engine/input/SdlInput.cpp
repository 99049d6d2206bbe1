#include "engine/input/SdlInput.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/ProcessState.h"
#include "engine/input/Input.h"

namespace eng::sdl_input {

Key KeyFromSdl(int k) {
    switch (k) {
        case SDLK_F5:
            return Key::F5;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_AC_BACK:
            return Key::Escape;  // the phone's back key
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_a:
            return Key::A;
        case SDLK_d:
            return Key::D;
        case SDLK_s:
            return Key::S;
        case SDLK_w:
            return Key::W;
        case SDLK_r:
            return Key::R;
        case SDLK_p:
            return Key::P;
        default:
            return Key::None;
    }
}

namespace {
// The one pointer is held by the mouse or by one finger at a time: a press from anything else
// is not taken until it is released (a second finger, a mouse click during a touch).
struct PointerOwner {
    enum Source { None, Mouse, Finger } source = None;
    SDL_TouchID touch = 0;
    SDL_FingerID finger = 0;
};
PointerOwner& Owner() {
    static PointerOwner owner;
    return owner;
}
ENG_REGISTER_RESET("SdlInput pointer owner", [] { Owner() = PointerOwner{}; });
bool IsOwningFinger(const SDL_TouchFingerEvent& f) {
    const PointerOwner& o = Owner();
    return o.source == PointerOwner::Finger && o.touch == f.touchId && o.finger == f.fingerId;
}
// A left click of the mouse itself (no touch that SDL also reports as a click) while no
// finger holds the pointer.
bool IsPointerClick(const SDL_MouseButtonEvent& b) {
    return b.which != SDL_TOUCH_MOUSEID && b.button == SDL_BUTTON_LEFT &&
           Owner().source != PointerOwner::Finger;
}
}  // namespace

void Init() {
    // A touch is the finger and a click is the mouse: neither is also reported as the other,
    // so no press counts twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    Owner() = {};
}

void PumpEvents(Engine& engine, SDL_Window* window) {
    float sx = 1, sy = 1;
    // Fingers arrive from 0 to 1 across the window; the pointer is in drawable pixels.
    float fw = float(Screen::Width()), fh = float(Screen::Height());
    if (window) {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
            sx = float(dw) / float(ww), sy = float(dh) / float(wh);
            fw = float(dw), fh = float(dh);
        }
    }
    PointerOwner& owner = Owner();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                engine.Quit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (!IsPointerClick(e.button)) break;
                owner.source = PointerOwner::Mouse;
                Input::QueuePointerDown({float(e.button.x) * sx, float(e.button.y) * sy});
                break;
            case SDL_MOUSEBUTTONUP:
                if (!IsPointerClick(e.button)) break;
                owner.source = PointerOwner::None;
                Input::QueuePointerUp({float(e.button.x) * sx, float(e.button.y) * sy});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || owner.source == PointerOwner::Finger)
                    break;
                Input::QueuePointerMove({float(e.motion.x) * sx, float(e.motion.y) * sy});
                break;
            case SDL_FINGERDOWN:
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || owner.source != PointerOwner::None)
                    break;
                owner = {PointerOwner::Finger, e.tfinger.touchId, e.tfinger.fingerId};
                Input::QueuePointerDown({e.tfinger.x * fw, e.tfinger.y * fh});
                break;
            case SDL_FINGERMOTION:
                if (IsOwningFinger(e.tfinger))
                    Input::QueuePointerMove({e.tfinger.x * fw, e.tfinger.y * fh});
                break;
            case SDL_FINGERUP:
                if (!IsOwningFinger(e.tfinger)) break;
                owner = {};
                Input::QueuePointerUp({e.tfinger.x * fw, e.tfinger.y * fh});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                Key k = KeyFromSdl(e.key.keysym.sym);
                if (k != Key::None) Input::QueueKey(k, e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    engine.SetFocus(true);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    engine.SetFocus(false);
                else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && window) {
                    int dw = 0, dh = 0;
                    SDL_GL_GetDrawableSize(window, &dw, &dh);
                    if (dw > 0 && dh > 0) Screen::SetSize(dw, dh);
                }
                break;
            // A phone sends both of each pair at once; the first one does it (the app may be
            // stopped right after the background pair).
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                engine.SetBackground(true);
                break;
            case SDL_APP_WILLENTERFOREGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                engine.SetBackground(false);
                break;
            case SDL_APP_LOWMEMORY:
                engine.LowMemory();
                break;
            default:
                break;
        }
    }
}

}  // namespace eng::sdl_input
