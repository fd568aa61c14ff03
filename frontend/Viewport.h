#pragma once

#include "engine/Math.h"

namespace frontend {

// Where the canvas lands in a window: the largest rectangle of the canvas's aspect that
// fits, centred, with bars on the other axis (letterboxing).
struct Viewport {
  int x = 0, y = 0, w = 0, h = 0;  // pixels
  float scale = 1;                 // pixels per canvas unit
  engine::Vec2 canvas{1280, 720};

  // Canvas units (centred, y up) to window pixels (top left, y down) and back.
  engine::Vec2 ToPixel(engine::Vec2 c) const {
    return {float(x) + (c.x + canvas.x / 2) * scale, float(y) + (canvas.y / 2 - c.y) * scale};
  }
  engine::Vec2 ToCanvas(engine::Vec2 p) const {
    return {(p.x - float(x)) / scale - canvas.x / 2, canvas.y / 2 - (p.y - float(y)) / scale};
  }
};

Viewport FitCanvas(int windowWidth, int windowHeight, engine::Vec2 canvas);

}  // namespace frontend
