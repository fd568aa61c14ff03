// The work smoke is the one thing on screen that moves by itself: a frame where only the
// smoke moved redraws only the smoke's places, and looks as a frame drawn whole; smoke
// under a dialog's dim stands still in the dim's backdrop and asks for no frames.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "frontend/Renderer.h"
#include "scene/Art.h"
#include "tests/frontend/FrontendTestUtil.h"
#include "tests/support/BusyTown.h"

namespace {

// A software renderer on a surface of its own.
struct Canvas {
  Canvas(int w, int h)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
        sdl(SDL_CreateSoftwareRenderer(surface)),
        renderer(std::make_unique<frontend::Renderer>(sdl)) {}
  ~Canvas() {
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  std::uint32_t At(int x, int y) const {
    return static_cast<const std::uint32_t*>(surface->pixels)[std::size_t(y) * std::size_t(surface->pitch / 4) + x];
  }
  SDL_Surface* surface;
  SDL_Renderer* sdl;
  std::unique_ptr<frontend::Renderer> renderer;
};

// Pixels where a channel differs by more than `tol`.
int Differing(const Canvas& a, const Canvas& b, int tol) {
  int n = 0;
  for (int y = 0; y < a.surface->h; ++y)
    for (int x = 0; x < a.surface->w; ++x) {
      const std::uint32_t p = a.At(x, y), q = b.At(x, y);
      for (int shift : {0, 8, 16})
        if (std::abs(int((p >> shift) & 255u) - int((q >> shift) & 255u)) > tol) {
          ++n;
          break;
        }
    }
  return n;
}

// One canvas drawn whole once and then only where the smoke moved, the other drawn whole
// every frame: after each step of the smoke they must look the same, and the smoke's
// places must be a small part of the canvas.
void ExpectSmokeFramesAsWhole(engine::Engine& e, int w, int h) {
  Canvas parts(w, h), whole(w, h);
  // The cache takes a part once it held still over two frames.
  for (int f = 0; f < 3; ++f) parts.renderer->Draw(e, 0);
  for (int step = 1; step <= 12; ++step) {
    const double at = step * 0.21;
    ASSERT_TRUE(parts.renderer->RedrawSmoke(e, at)) << "step " << step;
    whole.renderer->Draw(e, at);
    EXPECT_LE(Differing(parts, whole, 6), w * h / 2000) << "step " << step;
    long long area = 0;
    for (const SDL_Rect& r : parts.renderer->redrawn()) area += (long long)r.w * r.h;
    EXPECT_GT(area, 0);
    EXPECT_LT(area * 4, (long long)w * h) << "step " << step;
  }
}

class SmokeFramesTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::SetCanvasSize({1280, 720}); }
  // A building with its smoke; the smoke's object is returned.
  engine::ParticleEmitter& Site(engine::GameObject* parent, float x, float y) {
    auto& building = Box(e, "site", parent, x, y, 128, 128);
    building.AddComponent<engine::Image>().color = {0.6f, 0.4f, 0.3f, 1};
    auto& smoke = e.scene().CreateObject("smoke", &building).AddComponent<engine::ParticleEmitter>();
    smoke.Play();
    return smoke;
  }
  // A see-through fill over the whole canvas, as a dialog's dim.
  engine::GameObject& Dim(engine::GameObject* parent) {
    auto& dim = Box(e, "dim", parent, 0, 0, 1280, 720);
    dim.AddComponent<engine::Image>().color = {0, 0, 0, 0.5f};
    return dim;
  }
  bool Animated() {
    Canvas c(1280, 720);
    bool animated = false;
    c.renderer->Stamp(e, animated);
    return animated;
  }
  engine::Engine e;
};

TEST_F(SmokeFramesTest, OnlySmokeOverTheLastDimCountsAsMoving) {
  auto& town = Box(e, "town", nullptr, 0, 0, 1280, 720);
  Site(&town, -300, -100);
  EXPECT_TRUE(Animated()) << "smoke in the open";
  auto& dim = Dim(nullptr);
  EXPECT_FALSE(Animated()) << "smoke under a dim";
  // Smoke drawn after the dim, in the dialog it dims the town for, moves.
  auto& inDialog = Site(&dim, 200, 0);
  EXPECT_TRUE(Animated()) << "smoke over the dim";
  inDialog.Stop();
  EXPECT_FALSE(Animated());
  // A dim that is hidden or does not cover the canvas hides nothing.
  dim.SetActive(false);
  EXPECT_TRUE(Animated()) << "the dim hidden";
  dim.SetActive(true);
  dim.GetComponent<engine::RectTransform>()->SetSize({600, 400});
  EXPECT_TRUE(Animated()) << "a dim smaller than the canvas";
}

// Sites side by side, a bar over their smoke drawn after them, a panel that holds still and
// a text: the smoke is redrawn under and around all of them as a whole frame would.
TEST_F(SmokeFramesTest, SmokeRedrawnInPlaceLooksAsAWholeFrame) {
  RegisterArt(e.resources);
  auto& map = Box(e, "map", nullptr, 0, -200, 1280, 300);
  map.AddComponent<engine::Image>().color = {0.3f, 0.6f, 0.3f, 1};
  for (int i = 0; i < 6; ++i) {
    engine::ParticleEmitter& smoke = Site(&map, -500 + float(i) * 90, 0);
    smoke.color = {1, 1, 1, 0.8f};
  }
  auto& bar = Box(e, "bar", nullptr, -300, -110, 500, 24);
  bar.AddComponent<engine::Image>().color = {0.1f, 0.2f, 0.8f, 0.7f};
  auto& panel = Box(e, "panel", nullptr, 350, 100, 400, 300);
  panel.AddComponent<engine::Image>().sprite = e.resources.LoadSprite("UI/panel");
  auto& label = Box(e, "label", &panel, 0, 0, 300, 60).AddComponent<engine::Text>();
  label.text = "<size=30>still</size>";
  e.Boot();
  ExpectSmokeFramesAsWhole(e, 1280, 720);
}

// The game's town with every site working, at the default zoom and far out.
TEST_F(SmokeFramesTest, TheBusyTownRedrawsOnlyItsSmoke) {
  engine::Log::SetQuiet(true);
  BusyTown town;
  ASSERT_TRUE(town.ready);
  frontend::RenderToPng(town.engine(), "/tmp/busy.png", 1280, 720);
  ExpectSmokeFramesAsWhole(town.engine(), 1280, 720);
  engine::Log::SetQuiet(false);
}

// Whatever the last frame left, a frame that needs drawing whole is not drawn in parts.
TEST_F(SmokeFramesTest, NoPartialFrameWhereAWholeOneIsNeeded) {
  Site(nullptr, 0, -100);
  Canvas c(1280, 720);
  EXPECT_FALSE(c.renderer->RedrawSmoke(e, 0.5)) << "nothing drawn before";
  c.renderer->Draw(e, 0);
  EXPECT_TRUE(c.renderer->RedrawSmoke(e, 0.5));
  EXPECT_TRUE(c.renderer->RedrawSmoke(e, 0.7)) << "again over its own";
  c.renderer->SetCaching(false);
  c.renderer->Draw(e, 0);
  EXPECT_FALSE(c.renderer->RedrawSmoke(e, 0.5)) << "drawn without the cache";
  c.renderer->SetCaching(true);
  Dim(nullptr);
  c.renderer->Draw(e, 0);
  EXPECT_FALSE(c.renderer->RedrawSmoke(e, 0.5)) << "under a dim";
}

}  // namespace
