#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <vector>

namespace frontend {

// Joins the rectangles that overlap into their union until none overlaps another: each
// pixel is redrawn and shown once. Allocates nothing.
inline void JoinOverlapping(std::vector<SDL_Rect>& rects) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < rects.size(); ++i)
      for (std::size_t j = i + 1; j < rects.size();) {
        if (SDL_HasIntersection(&rects[i], &rects[j])) {
          SDL_UnionRect(&rects[i], &rects[j], &rects[i]);
          rects[j] = rects.back();
          rects.pop_back();
          joined = true;
        } else {
          ++j;
        }
      }
  }
}

}  // namespace frontend
