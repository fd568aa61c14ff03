#pragma once

#include <SDL2/SDL.h>

#include <cmath>

#include "engine/Math.h"
#include "frontend/Viewport.h"

namespace frontend {

// A canvas rectangle in window pixels (top left, y down).
inline SDL_FRect PixelRect(const Viewport& vp, const engine::Rect& r) {
  const engine::Vec2 a = vp.ToPixel({r.xMin, r.yMax});
  return {a.x, a.y, r.width() * vp.scale, r.height() * vp.scale};
}

// The whole pixels a rectangle covers, each edge snapped on its own to the pixel it lies
// in: two rectangles that share an edge share it in pixels too, whatever the scale
// (neither a gap nor an overlap), and a rectangle keeps its place when moved by whole pixels.
inline SDL_Rect SnapToPixels(const SDL_FRect& f) {
  const int x0 = int(std::floor(f.x)), y0 = int(std::floor(f.y));
  return {x0, y0, int(std::floor(f.x + f.w)) - x0, int(std::floor(f.y + f.h)) - y0};
}

// The whole pixels a rectangle touches, even in part: what a redraw of it must cover.
inline SDL_Rect CoveringPixels(const SDL_FRect& f) {
  const int x0 = int(std::floor(f.x)), y0 = int(std::floor(f.y));
  return {x0, y0, int(std::ceil(f.x + f.w)) - x0, int(std::ceil(f.y + f.h)) - y0};
}

}  // namespace frontend
