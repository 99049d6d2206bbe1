#pragma once
// Device input from SDL: touches (the first finger is the one pointer; a second is ignored),
// the mouse (button 1 is the finger on a desktop), keys, window focus, resize, quit, and the
// app's life cycle (background, foreground, low memory), fed into eng::Input, eng::Screen and
// the engine. The renderer calls Init before SDL's video starts and PumpEvents at the start of
// every frame when it owns an SDL window (window or offscreen mode).

struct SDL_Window;

namespace eng {

class Engine;
enum class Key;

namespace sdl_input {

// Tells SDL not to turn touches into mouse events or clicks into touches, and forgets any
// finger or button held.
void Init();
// Drains SDL's event queue. Pointer positions are converted to drawable pixels.
void PumpEvents(Engine& engine, SDL_Window* window);
// Our key for an SDL key code; Key::None for keys the game does not use.
Key KeyFromSdl(int sdlKeycode);

}  // namespace sdl_input
}  // namespace eng
