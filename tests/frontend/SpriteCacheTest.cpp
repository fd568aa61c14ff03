#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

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

// An opaque picture: a small gradient, stretched over the canvas as the sky is.
engine::Sprite Sky() {
  engine::Sprite s;
  s.path = "test/sky";
  s.width = 16;
  s.height = 64;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 16; ++x)
      s.rgba.push_back(std::uint32_t(40 + y * 3) << 24 | std::uint32_t(90 + x * 9) << 16 | std::uint32_t(200 - y) << 8 |
                       255u);
  return s;
}

// The software renderer of a window (of the dummy video driver, in the window's own
// format as a desktop's is), and one over a surface of that format with no window.
class OnAWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("test", 0, 0, 400, 300, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_GetWindowPixelFormat(window), SDL_PIXELFORMAT_RGB888);
    onWindow = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(onWindow, nullptr) << SDL_GetError();
    surface = SDL_CreateRGBSurfaceWithFormat(0, 400, 300, 32, SDL_PIXELFORMAT_RGB888);
    onSurface = SDL_CreateSoftwareRenderer(surface);
  }
  void TearDown() override {
    if (onSurface) SDL_DestroyRenderer(onSurface);
    if (surface) SDL_FreeSurface(surface);
    if (onWindow) SDL_DestroyRenderer(onWindow);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // What `sdl` shows, without the unused top byte.
  static std::vector<std::uint32_t> Shown(SDL_Renderer* sdl) {
    std::vector<std::uint32_t> px(400 * 300);
    SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 400 * 4);
    for (auto& p : px) p &= 0xffffffu;
    return px;
  }
  SDL_Window* window = nullptr;
  SDL_Renderer* onWindow = nullptr;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* onSurface = nullptr;
};

// Drawn onto the window, a panel's opaque middle comes from a texture in the window's
// format and looks as the picture of our own format does; the rest is as it was.
TEST_F(OnAWindow, PicturesInTheWindowsFormatLookTheSame) {
  const engine::Sprite sky = Sky(), panel = Panel(255);
  struct Case {
    const char* name;
    Uint8 alpha;
    SDL_Color tint;
  };
  const Case cases[] = {
      {"as they are", 255, {255, 255, 255, 255}},
      {"tinted", 255, {200, 120, 90, 255}},
      {"see-through", 128, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> shown[2];
    int i = 0;
    for (SDL_Renderer* sdl : {onWindow, onSurface}) {
      frontend::SpriteCache sprites(sdl);
      SDL_SetRenderDrawColor(sdl, 30, 60, 90, 255);
      SDL_RenderClear(sdl);
      SDL_Texture* tex = sprites.SpriteTexture(sky);
      ASSERT_NE(tex, nullptr);
      // As the renderer draws a see-through picture.
      if (c.alpha < 255) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureAlphaMod(tex, c.alpha);
      SDL_SetTextureColorMod(tex, c.tint.r, c.tint.g, c.tint.b);
      const SDL_Rect all{0, 0, 400, 300};
      SDL_RenderCopy(sdl, tex, nullptr, &all);
      SDL_Texture* pieces = sprites.SpriteTexture(panel);
      SDL_SetTextureAlphaMod(pieces, c.alpha);
      SDL_SetTextureColorMod(pieces, c.tint.r, c.tint.g, c.tint.b);
      const int b = panel.border;
      const int sx[4] = {0, b, 48 - b, 48}, dx[4] = {21, 21 + b, 377 - b, 377}, dy[4] = {17, 17 + b, 281 - b, 281};
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) {
          const SDL_Rect from{sx[k], sx[j], sx[k + 1] - sx[k], sx[j + 1] - sx[j]};
          const SDL_Rect to{dx[k], dy[j], dx[k + 1] - dx[k], dy[j + 1] - dy[j]};
          sprites.CopyPiece(pieces, panel, from, to);
        }
      shown[i++] = Shown(sdl);
    }
    EXPECT_TRUE(shown[0] == shown[1]) << "the window shows other pixels";
  }
}

}  // namespace
