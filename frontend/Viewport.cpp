/*
 * Turns a window size into the scale and offsets that ToPixel and ToCanvas use.
 */
#include "frontend/Viewport.h"

#include <algorithm>
#include <cmath>

namespace frontend {

Viewport FitCanvas(int windowWidth, int windowHeight, engine::Vec2 canvas) {
  Viewport v;
  v.canvas = canvas;
  // A zero-sized window counts as one pixel, keeping scale nonzero for ToCanvas's division.
  windowWidth = std::max(windowWidth, 1);
  windowHeight = std::max(windowHeight, 1);
  // The tighter axis decides: 1280x960 with a 1280x720 canvas gives scale 1, y 120.
  v.scale = std::min(float(windowWidth) / canvas.x, float(windowHeight) / canvas.y);
  v.w = std::max(1, int(std::lround(canvas.x * v.scale)));
  v.h = std::max(1, int(std::lround(canvas.y * v.scale)));
  v.x = (windowWidth - v.w) / 2;
  v.y = (windowHeight - v.h) / 2;
  return v;
}

}  // namespace frontend
