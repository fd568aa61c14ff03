#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace engine {
class Engine;
}

namespace frontend {

// Writes what `renderer` has drawn (before present) as a PNG; false, with a log line,
// when it cannot.
bool Screenshot(SDL_Renderer* renderer, const std::string& path);

// Draws the engine's current scene at `width` x `height` with a software renderer on a
// memory surface (no window, no display needed) and writes it as a PNG. Returns an
// error text, empty on success: the headless driver's `shot FILE`.
std::string RenderToPng(engine::Engine& engine, const std::string& path, int width = 1280, int height = 720);

}  // namespace frontend
