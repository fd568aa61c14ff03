#pragma once

#include <SDL2/SDL.h>

#include "engine/Math.h"
#include "frontend/Viewport.h"

namespace frontend {

// A canvas rectangle in window pixels (top left, y down).
inline SDL_FRect PixelRect(const Viewport& vp, const engine::Rect& r) {
  const engine::Vec2 a = vp.ToPixel({r.xMin, r.yMax});
  return {a.x, a.y, r.width() * vp.scale, r.height() * vp.scale};
}

}  // namespace frontend
