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

// Reads the renderer's pixels at `from` (its whole target when null) straight into a
// streaming ARGB8888 `texture` of that size, with no copy on the side; false when either
// fails.
inline bool ReadIntoTexture(SDL_Renderer* renderer, const SDL_Rect* from, SDL_Texture* texture) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
  const bool read = SDL_RenderReadPixels(renderer, from, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
  SDL_UnlockTexture(texture);
  return read;
}

}  // namespace frontend
