#include "engine/input/SdlInput.h"

#include <SDL.h>

#include "engine/core/Engine.h"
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

void PumpEvents(Engine& engine, SDL_Window* window) {
    float sx = 1, sy = 1;
    if (window) {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        if (ww > 0 && wh > 0 && dw > 0 && dh > 0)
            sx = float(dw) / float(ww), sy = float(dh) / float(wh);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                engine.Quit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    Input::QueuePointerDown({float(e.button.x) * sx, float(e.button.y) * sy});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    Input::QueuePointerUp({float(e.button.x) * sx, float(e.button.y) * sy});
                break;
            case SDL_MOUSEMOTION:
                Input::QueuePointerMove({float(e.motion.x) * sx, float(e.motion.y) * sy});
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
            default:
                break;
        }
    }
}

}  // namespace eng::sdl_input
