#include "frontend/SpriteCache.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Resources.h"

namespace frontend {

namespace {

// The middle of a bordered sprite, when each of its pixels is opaque; else empty.
SDL_Rect OpaqueMiddle(const engine::Sprite& s) {
  const int b = s.border;
  if (b <= 0 || 2 * b >= s.width || 2 * b >= s.height) return {};
  for (int y = b; y < s.height - b; ++y)
    for (int x = b; x < s.width - b; ++x)
      if ((s.rgba[std::size_t(y) * std::size_t(s.width) + std::size_t(x)] & 255u) != 255u) return {};
  return {b, b, s.width - 2 * b, s.height - 2 * b};
}

}  // namespace

SpriteCache::~SpriteCache() {
  for (auto& [_, e] : sprites_) {
    SDL_DestroyTexture(e.tex);
    if (e.onWindow) SDL_DestroyTexture(e.onWindow);
  }
}

Uint32 SpriteCache::WindowFormat() {
  if (!windowKnown_) {
    windowKnown_ = true;
    SDL_RendererInfo info{};
    SDL_Window* window = SDL_RenderGetWindow(sdl_);
    // Only the software renderer pays for the change of format, and only its common
    // window format is made here (the same words as ours, the top byte unused).
    if (window && SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
        SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888)
      windowFormat_ = SDL_PIXELFORMAT_RGB888;
  }
  return windowFormat_ && !SDL_GetRenderTarget(sdl_) ? windowFormat_ : 0;
}

SDL_Texture* SpriteCache::OnWindow(Entry& e, const engine::Sprite& s, SDL_Rect part) {
  if (e.onWindow) return e.onWindow;
  if (s.rgba.size() != std::size_t(s.width) * std::size_t(s.height)) return nullptr;
  std::vector<std::uint32_t> xrgb(std::size_t(part.w) * std::size_t(part.h));
  for (int y = 0; y < part.h; ++y)
    for (int x = 0; x < part.w; ++x)
      xrgb[std::size_t(y) * std::size_t(part.w) + std::size_t(x)] =
          s.rgba[std::size_t(part.y + y) * std::size_t(s.width) + std::size_t(part.x + x)] >> 8 | 0xff000000u;
  s.rgba.Release();
  e.onWindow = SDL_CreateTexture(sdl_, windowFormat_, SDL_TEXTUREACCESS_STATIC, part.w, part.h);
  if (!e.onWindow) return nullptr;
  SDL_UpdateTexture(e.onWindow, nullptr, xrgb.data(), part.w * 4);
  SDL_SetTextureBlendMode(e.onWindow, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(e.onWindow, SDL_ScaleModeLinear);
  return e.onWindow;
}

SDL_Texture* SpriteCache::SpriteTexture(const engine::Sprite& s) {
  auto it = sprites_.find(&s);
  if (it == sprites_.end()) it = sprites_.emplace(&s, Make(s)).first;
  return it->second.tex;
}

SpriteCache::Entry SpriteCache::Make(const engine::Sprite& s) {
  Entry e;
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
    e.tex = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, s.width, s.height);
    if (e.tex) {
      SDL_UpdateTexture(e.tex, nullptr, argb.data(), s.width * 4);
      SDL_SetTextureBlendMode(e.tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(e.tex, SDL_ScaleModeLinear);
      if (!opaque) e.opaqueMiddle = OpaqueMiddle(s);
    }
    // The texture holds the picture now: pages of a mapped art file go until read again.
    s.rgba.Release();
  }
  return e;
}

void SpriteCache::CopyPiece(SDL_Texture* tex, const engine::Sprite& s, const SDL_Rect& from, const SDL_Rect& to) {
  auto it = sprites_.find(&s);
  const SDL_Rect middle = it != sprites_.end() && it->second.tex == tex ? it->second.opaqueMiddle : SDL_Rect{};
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  Uint8 alpha = 0;
  // Only a piece copied at full alpha: a see-through draw blends whatever it copies.
  const bool plain = middle.w > 0 && from.x >= middle.x && from.y >= middle.y &&
                     from.x + from.w <= middle.x + middle.w && from.y + from.h <= middle.y + middle.h &&
                     SDL_GetTextureBlendMode(tex, &mode) == 0 && mode == SDL_BLENDMODE_BLEND &&
                     SDL_GetTextureAlphaMod(tex, &alpha) == 0 && alpha == 255;
  if (plain && WindowFormat()) {
    if (SDL_Texture* t = OnWindow(it->second, s, middle)) {
      Uint8 r = 255, g = 255, b = 255;
      SDL_GetTextureColorMod(tex, &r, &g, &b);
      SDL_SetTextureColorMod(t, r, g, b);
      const SDL_Rect inside{from.x - middle.x, from.y - middle.y, from.w, from.h};
      SDL_RenderCopy(sdl_, t, &inside, &to);
      return;
    }
  }
  if (plain) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(sdl_, tex, &from, &to);
  if (plain) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
}

}  // namespace frontend
