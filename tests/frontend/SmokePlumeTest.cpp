// A chimney's smoke is drawn as one ready-made picture per step of its loop: it must look
// as its puffs blended one by one over the same pixels, and its box must hold every pixel
// they touch.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/Smoke.h"
#include "tests/frontend/SoftCanvas.h"

namespace {

constexpr int kSide = 320;

// A software canvas with a backdrop of varied colours, as the town's.
struct Canvas : SoftCanvas {
  Canvas() : SoftCanvas(kSide, kSide) { Paint(); }
  void Paint() {
    auto* px = static_cast<std::uint32_t*>(surface->pixels);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        px[std::size_t(y) * std::size_t(surface->pitch / 4) + std::size_t(x)] =
            0xff000000u | std::uint32_t((x * 7) % 256) << 16 | std::uint32_t((y * 3) % 256) << 8 |
            std::uint32_t(((x + y) * 5) % 256);
  }
};

// The puffs of the loop's step `first` with the source at (x, y), blended one by one by the
// software renderer.
void DrawPuffByPuff(Canvas& c, engine::Color color, float scale, float unit, int first, int x, int y) {
  std::vector<std::uint32_t> px;
  for (int k = 0; k < frontend::Smoke::kPuffs; ++k) {
    const int step = frontend::Puffs::StepOf(first, k);
    int side = 0;
    if (!frontend::Puffs::Paint(color, scale, step, px, side)) continue;
    SDL_Texture* t = SDL_CreateTexture(c.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, side, side);
    ASSERT_NE(t, nullptr);
    SDL_UpdateTexture(t, nullptr, px.data(), side * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const SDL_Point at = frontend::Puffs::Corner(step, k, scale, unit);
    const SDL_Rect d{x + at.x, y + at.y, side, side};
    SDL_RenderCopy(c.sdl, t, nullptr, &d);
    SDL_RenderFlush(c.sdl);
    SDL_DestroyTexture(t);
  }
}

// The same puffs blended one by one without rounding between them: channels by pixel.
std::vector<float> BlendPuffByPuff(const Canvas& c, engine::Color color, float scale, float unit, int first, int x,
                                   int y) {
  std::vector<float> out(std::size_t(kSide) * kSide * 3);
  for (int py = 0; py < kSide; ++py)
    for (int px = 0; px < kSide; ++px)
      for (int ch = 0; ch < 3; ++ch)
        out[(std::size_t(py) * kSide + std::size_t(px)) * 3 + std::size_t(ch)] =
            float((c.At(px, py) >> (ch * 8)) & 255u);
  std::vector<std::uint32_t> puff;
  for (int k = 0; k < frontend::Smoke::kPuffs; ++k) {
    const int step = frontend::Puffs::StepOf(first, k);
    int side = 0;
    if (!frontend::Puffs::Paint(color, scale, step, puff, side)) continue;
    const SDL_Point at = frontend::Puffs::Corner(step, k, scale, unit);
    for (int py = 0; py < side; ++py)
      for (int px = 0; px < side; ++px) {
        const int X = x + at.x + px, Y = y + at.y + py;
        if (X < 0 || Y < 0 || X >= kSide || Y >= kSide) continue;
        const std::uint32_t v = puff[std::size_t(py) * std::size_t(side) + std::size_t(px)];
        const float a = float(v >> 24) / 255.0f;
        for (int ch = 0; ch < 3; ++ch) {
          float& e = out[(std::size_t(Y) * kSide + std::size_t(X)) * 3 + std::size_t(ch)];
          e += (float((v >> (ch * 8)) & 255u) - e) * a;
        }
      }
  }
  return out;
}

struct PlumeCase {
  const char* what;
  engine::Color color;
  float scale, unit;
  // The renderer rounds each blend a channel step or two down: where many puffs overlap
  // (zoomed in), puff by puff its smoke comes out up to a dozen steps darker than the
  // puffs are, and only the blend without rounding is a fair measure.
  bool roundingHolds;
};

class SmokePlumeTest : public ::testing::TestWithParam<PlumeCase> {};

TEST_P(SmokePlumeTest, LooksAsItsPuffsBlendedOneByOne) {
  const PlumeCase& c = GetParam();
  Canvas byPuff, asOne;
  const Canvas plain;
  frontend::Puffs puffs(asOne.sdl);
  // The source low in the middle: the smoke rises up and to the right of it.
  const int x = kSide / 2 - 40, y = kSide - 40;
  for (int first = 0; first < frontend::Puffs::kSteps; ++first) {
    SCOPED_TRACE(first);
    byPuff.Paint();
    asOne.Paint();
    DrawPuffByPuff(byPuff, c.color, c.scale, c.unit, first, x, y);
    const std::vector<float> exact = BlendPuffByPuff(plain, c.color, c.scale, c.unit, first, x, y);
    SDL_Rect box{};
    SDL_Texture* plume = puffs.Plume(c.color, c.scale, c.unit, first, box);
    ASSERT_NE(plume, nullptr);
    box.x += x, box.y += y;
    SDL_RenderCopy(asOne.sdl, plume, nullptr, &box);
    SDL_RenderFlush(asOne.sdl);
    int offDrawn = 0, offExact = 0, outside = 0;
    for (int py = 0; py < kSide; ++py)
      for (int px = 0; px < kSide; ++px) {
        const std::uint32_t a = byPuff.At(px, py), b = asOne.At(px, py);
        // The picture keeps only its visible pixels: whatever the puffs touch lies inside.
        const bool in = px >= box.x && px < box.x + box.w && py >= box.y && py < box.y + box.h;
        if (!in && a != plain.At(px, py)) ++outside;
        bool drawnOff = false, exactOff = false;
        for (int ch = 0; ch < 3; ++ch) {
          const int mine = int((b >> (ch * 8)) & 255u);
          drawnOff |= std::abs(int((a >> (ch * 8)) & 255u) - mine) > 6;
          exactOff |=
              std::fabs(exact[(std::size_t(py) * kSide + std::size_t(px)) * 3 + std::size_t(ch)] - float(mine)) > 6;
        }
        offDrawn += drawnOff;
        offExact += exactOff;
      }
    if (c.roundingHolds) {
      EXPECT_EQ(offDrawn, 0) << "pixels off the puffs drawn one by one by more than 6 a channel";
    }
    EXPECT_EQ(offExact, 0) << "pixels off the puffs blended one by one by more than 6 a channel";
    EXPECT_EQ(outside, 0) << "puff pixels outside the picture's box";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SmokePlumeTest,
    ::testing::Values(PlumeCase{"the town's", {0.8f, 0.8f, 0.8f, 0.8f}, 1.0f, 1.0f, true},
                      PlumeCase{"zoomed out", {1, 1, 1, 0.8f}, 0.5f, 1.0f, true},
                      PlumeCase{"a big window, dark and opaque", {0.2f, 0.1f, 0.05f, 1.0f}, 1.5f, 1.5f, true},
                      PlumeCase{"a small window, zoomed in", {1, 1, 1, 0.8f}, 1.3f, 0.55f, false},
                      PlumeCase{"zoomed in all the way", {0.8f, 0.8f, 0.8f, 0.8f}, 2.9f, 1.0f, false}),
    [](const ::testing::TestParamInfo<PlumeCase>& i) {
      std::string name = i.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
