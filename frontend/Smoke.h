#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "frontend/Viewport.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace frontend {

// The work smoke: a few soft puffs rising from a point and fading out, in a loop.
struct Smoke {
  static constexpr int kPuffs = 6;
  static constexpr double kRise = 2.4;  // seconds a puff takes to fade out
  // Steps a second it moves in: smooth for slow soft puffs, and a frame of smoke costs
  // something even where only its places are redrawn.
  static constexpr int kRate = 15;

  // Where an object's smoke rises from (canvas units): the middle of its own rectangle,
  // or the chimney of the building it belongs to.
  static engine::Vec2 Source(const engine::GameObject& obj);
  // The same for the object already placed: `world` is its rectangle on the canvas.
  static engine::Vec2 Source(const engine::GameObject& obj, const engine::Rect& world);
  // The pixels its puffs may cover at any time, drawn through `vp` with `scale` pixels a
  // canvas unit of the object: a frame where only the smoke moved redraws just this.
  static SDL_FRect Area(engine::Vec2 source, float scale, const Viewport& vp);
};

// The puffs' pictures, drawn ready in their colour, size and fade for each step of their
// rise: copied as they are, they cost the software renderer a plain blend instead of a
// scaled, tinted one.
class Puffs {
 public:
  // Steps a puff's rise is drawn in.
  static constexpr int kSteps = int(Smoke::kRise * Smoke::kRate + 0.5);

  explicit Puffs(SDL_Renderer* sdl) : sdl_(sdl) {}
  ~Puffs();
  Puffs(const Puffs&) = delete;
  Puffs& operator=(const Puffs&) = delete;

  // The puff at `step` of its rise in `color`, `scale` pixels a canvas unit of its object,
  // and its side in pixels; null when it shows nothing or cannot be made.
  SDL_Texture* Get(engine::Color color, float scale, int step, int& side);
  // The rise's fraction at `step`.
  static float Phase(int step) { return float(step) / float(kSteps); }
  // The puff's radius in canvas units of its object at `phase`.
  static float Radius(float phase) { return 7.0f + 15.0f * phase; }

 private:
  struct Set {
    std::uint32_t color = 0;
    float scale = 0;
    std::array<SDL_Texture*, kSteps> tex{};
    std::array<int, kSteps> side{};
    long long used = -1;
  };
  SDL_Renderer* sdl_;
  // A few colours and sizes at once (zooming changes the size): the least used goes.
  std::array<Set, 4> sets_;
  long long uses_ = 0;
  std::vector<std::uint32_t> px_;
};

}  // namespace frontend
