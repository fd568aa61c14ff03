#pragma once

#include <SDL2/SDL.h>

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

  // Where an object's smoke rises from (canvas units): the middle of its own rectangle,
  // or the chimney of the building it belongs to.
  static engine::Vec2 Source(const engine::GameObject& obj);
  // The pixels its puffs may cover at any time, drawn through `vp` with `scale` pixels a
  // canvas unit of the object: a frame where only the smoke moved redraws just this.
  static SDL_FRect Area(engine::Vec2 source, float scale, const Viewport& vp);
};

}  // namespace frontend
