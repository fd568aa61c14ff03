#pragma once

#include <SDL2/SDL.h>

namespace frontend {

// How long a cached picture (a word, a layer) is kept after it was last drawn.
constexpr long long kCachedTextureFrames = 120;

// True, with its texture given back, when a cached picture last drawn in frame `lastUsed`
// has not been drawn for kCachedTextureFrames by `frame`.
inline bool ReleaseIfUnused(SDL_Texture* texture, long long lastUsed, long long frame) {
  if (frame - lastUsed <= kCachedTextureFrames) return false;
  if (texture) SDL_DestroyTexture(texture);
  return true;
}

}  // namespace frontend
