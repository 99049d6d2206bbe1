#pragma once
// Device input from SDL: the mouse (button 1 is the one finger), keys, window focus, resize
// and quit, fed into eng::Input, eng::Screen and the engine. The renderer calls PumpEvents
// at the start of every frame when it owns an SDL window (window or offscreen mode).

struct SDL_Window;

namespace eng {

class Engine;
enum class Key;

namespace sdl_input {

// Drains SDL's event queue. Pointer positions are converted to drawable pixels.
void PumpEvents(Engine& engine, SDL_Window* window);
// Our key for an SDL key code; Key::None for keys the game does not use.
Key KeyFromSdl(int sdlKeycode);

}  // namespace sdl_input
}  // namespace eng
