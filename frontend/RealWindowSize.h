#pragma once

#include <SDL2/SDL.h>

namespace frontend {

// The size the window really has on the screen, asked of the window system itself: SDL
// reports the size it asked for, which without a window manager may never come (a
// refused fullscreen leaves SDL believing in a size the window does not have). False
// where the window system cannot be asked; the caller then takes SDL's word.
bool RealWindowSize(SDL_Window* window, int& width, int& height);

// What the window manager's frame adds on each side of the window, as the manager itself
// tells it on the window; false where it has not told it (no window manager, or not yet)
// or the window system cannot be asked.
bool RealFrameExtents(SDL_Window* window, int& left, int& top, int& right, int& bottom);

}  // namespace frontend
