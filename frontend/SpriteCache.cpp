#include "frontend/SpriteCache.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Resources.h"

namespace frontend {

SpriteCache::~SpriteCache() {
  for (auto& [_, t] : sprites_) SDL_DestroyTexture(t);
}

SDL_Texture* SpriteCache::SpriteTexture(const engine::Sprite& s) {
  auto it = sprites_.find(&s);
  if (it != sprites_.end()) return it->second;
  SDL_Texture* tex = nullptr;
  if (s.width > 0 && s.height > 0 && s.rgba.size() == std::size_t(s.width) * std::size_t(s.height)) {
    // Our 0xRRGGBBAA words become ARGB8888, the format SDL's blitters are fastest with;
    // a sprite without transparency is copied without blending.
    std::vector<std::uint32_t> argb(s.rgba.size());
    bool opaque = true;
    for (std::size_t i = 0; i < argb.size(); ++i) {
      const std::uint32_t p = s.rgba[i];
      argb[i] = (p >> 8) | (p << 24);
      opaque &= (p & 255u) == 255u;
    }
    tex = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, s.width, s.height);
    if (tex) {
      SDL_UpdateTexture(tex, nullptr, argb.data(), s.width * 4);
      SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    }
    // The texture holds the picture now: pages of a mapped art file go until read again.
    s.rgba.Release();
  }
  sprites_[&s] = tex;
  return tex;
}

}  // namespace frontend
