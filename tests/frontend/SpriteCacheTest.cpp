#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/Resources.h"
#include "frontend/SpriteCache.h"

namespace {

// A panel's sprite: see-through rounded corners, a shaded opaque middle (so the linear
// stretch has something to blend between texels), and a `middleAlpha` there.
engine::Sprite Panel(std::uint32_t middleAlpha) {
  engine::Sprite s;
  s.path = "test/panel";
  s.width = s.height = 48;
  s.border = 14;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const bool corner = (x < 6 || x >= 42) && (y < 6 || y >= 42);
      const bool middle = x >= 14 && x < 34 && y >= 14 && y < 34;
      const std::uint32_t a = corner ? 0u : middle ? middleAlpha : 200u;
      s.rgba.push_back(std::uint32_t(x * 5) << 24 | std::uint32_t(y * 5) << 16 | std::uint32_t((x ^ y) * 4) << 8 | a);
    }
  return s;
}

// A software canvas over a striped ground, the sprite drawn on it in nine pieces.
struct Canvas {
  Canvas()
      : surface(SDL_CreateRGBSurfaceWithFormat(0, 400, 300, 32, SDL_PIXELFORMAT_ARGB8888)),
        sdl(SDL_CreateSoftwareRenderer(surface)) {
    for (int y = 0; y < surface->h; ++y)
      for (int x = 0; x < surface->w; ++x)
        static_cast<std::uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x] =
            (x / 7 + y / 5) % 2 ? 0xff3060a0u : 0xffe0c010u;
  }
  ~Canvas() {
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  template <class Copy>
  void Nine(SDL_Texture* tex, const engine::Sprite& s, Copy copy) {
    const int b = s.border;
    const int sx[4] = {0, b, s.width - b, s.width}, sy[4] = {0, b, s.height - b, s.height};
    const int dx[4] = {13, 13 + b, 371 - b, 371}, dy[4] = {9, 9 + b, 283 - b, 283};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        const SDL_Rect from{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
        const SDL_Rect to{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
        copy(tex, from, to);
      }
    SDL_RenderFlush(sdl);
  }
  bool operator==(const Canvas& o) const {
    return std::memcmp(surface->pixels, o.surface->pixels, std::size_t(surface->pitch) * std::size_t(surface->h)) == 0;
  }
  SDL_Surface* surface;
  SDL_Renderer* sdl;
};

// However the middle of a nine-piece sprite is copied, the canvas shows what a blended
// copy of each piece shows: at full alpha and see-through, tinted or not, with an opaque
// middle or one that is not.
TEST(SpriteCacheTest, NinePiecesLookAsBlendedCopiesDo) {
  struct Case {
    const char* name;
    std::uint32_t middleAlpha;
    Uint8 alphaMod;
    SDL_Color tint;
  };
  const Case cases[] = {
      {"opaque middle", 255, 255, {255, 255, 255, 255}},
      {"opaque middle, tinted", 255, 255, {200, 120, 90, 255}},
      {"opaque middle, see-through draw", 255, 128, {255, 255, 255, 255}},
      {"see-through middle", 250, 255, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::Sprite sprite = Panel(c.middleAlpha);
    Canvas pieces, plain;
    frontend::SpriteCache cache(pieces.sdl), plainCache(plain.sdl);
    for (auto [canvas, sprites] : {std::pair{&pieces, &cache}, std::pair{&plain, &plainCache}}) {
      SDL_Texture* tex = sprites->SpriteTexture(sprite);
      ASSERT_NE(tex, nullptr);
      SDL_SetTextureColorMod(tex, c.tint.r, c.tint.g, c.tint.b);
      SDL_SetTextureAlphaMod(tex, c.alphaMod);
    }
    pieces.Nine(cache.SpriteTexture(sprite), sprite, [&](SDL_Texture* tex, const SDL_Rect& from, const SDL_Rect& to) {
      cache.CopyPiece(tex, sprite, from, to);
    });
    plain.Nine(plainCache.SpriteTexture(sprite), sprite,
               [&](SDL_Texture* tex, const SDL_Rect& from, const SDL_Rect& to) {
                 SDL_RenderCopy(plain.sdl, tex, &from, &to);
               });
    EXPECT_TRUE(pieces == plain) << "the pixels differ";
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(cache.SpriteTexture(sprite), &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND) << "the texture blends its other pieces as before";
  }
}

}  // namespace
