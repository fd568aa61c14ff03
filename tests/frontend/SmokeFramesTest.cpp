// The work smoke is the one thing on screen that moves by itself: a frame where only the
// smoke moved redraws only the smoke's places, and looks as a frame drawn whole; smoke
// under a dialog's dim stands still in the dim's backdrop and asks for no frames.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "frontend/Renderer.h"
#include "scene/Art.h"
#include "tests/frontend/FrontendTestUtil.h"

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
  SDL_Surface* surface;
  SDL_Renderer* sdl;
  std::unique_ptr<frontend::Renderer> renderer;
};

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

}  // namespace
