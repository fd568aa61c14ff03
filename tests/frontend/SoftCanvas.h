/*
 * Gives tests an in-memory drawing target whose pixels can be read back, and a game session driven
 * by script text.
 */
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "app/GameSession.h"
#include "engine/Log.h"
#include "frontend/Renderer.h"

// A software renderer on a surface of its own, read back pixel by pixel.
struct SoftCanvas {
  SoftCanvas(int w, int h)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
        sdl(SDL_CreateSoftwareRenderer(surface)),
        renderer(std::make_unique<frontend::Renderer>(sdl)) {}
  ~SoftCanvas() {
    // Goes first because it was built on sdl, which draws into surface; left to the member's own
    // destruction, it would outlive both.
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  SoftCanvas(const SoftCanvas&) = delete;
  SoftCanvas& operator=(const SoftCanvas&) = delete;
  std::uint32_t At(int x, int y) const {
    // The pitch is in bytes, so a quarter of it is the row step in pixels: with a pitch of 5120,
    // At(3, 2) reads index 2 * 1280 + 3 = 2563.
    return static_cast<const std::uint32_t*>(surface->pixels)[std::size_t(y) * std::size_t(surface->pitch / 4) + x];
  }
  // Declared in the order of construction, as each member is made from the one before.
  SDL_Surface* surface;
  SDL_Renderer* sdl;
  std::unique_ptr<frontend::Renderer> renderer;
};

// The whole game at a 1280x720 canvas, played by driver commands, quiet.
struct ScriptedGame {
  static GameSession::Config Quiet() {
    engine::Log::SetQuiet(true);
    engine::SetCanvasSize({1280, 720});
    return {};
  }
  // Quiet() runs as the argument, so logging and canvas size are set before the session is
  // constructed.
  GameSession session{Quiet()};
  ~ScriptedGame() { engine::Log::SetQuiet(false); }
  void Play(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    // A nonzero result fails the test with the script's error text, but the test carries on.
    EXPECT_EQ(session.RunScript(in, out, err), 0) << err.str();
  }
  engine::Engine& engine() { return session.engine(); }
};
