// Parts of the scene that hold still are drawn once into textures and copied from then
// on: the frames must look as when everything is drawn afresh, also right after a part
// changes, moves or hides, and at another window size.
#include <gtest/gtest.h>

#include "tests/frontend/FrontendTestUtil.h"
#include "tests/frontend/SoftCanvas.h"

namespace {

// Pixels where a channel differs by more than `tol`; `where` gets their bounding box.
int Differing(const SoftCanvas& a, const SoftCanvas& b, int tol, SDL_Rect* where = nullptr) {
  int n = 0, x0 = a.surface->w, y0 = a.surface->h, x1 = -1, y1 = -1;
  for (int y = 0; y < a.surface->h; ++y)
    for (int x = 0; x < a.surface->w; ++x) {
      const std::uint32_t p = a.At(x, y), q = b.At(x, y);
      for (int shift : {0, 8, 16})
        if (std::abs(int((p >> shift) & 255u) - int((q >> shift) & 255u)) > tol) {
          ++n;
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
          break;
        }
    }
  if (where) *where = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return n;
}

// The two renderers draw the same frames, one from its cache; the frame after each step
// is compared. Rounding through the cached textures (straight to premultiplied alpha and back) may
// move a channel by a few steps.
void ExpectSameFrames(ScriptedGame& g, int w, int h, const std::vector<std::string>& steps) {
  SoftCanvas cached(w, h), direct(w, h);
  direct.renderer->SetCaching(false);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (!steps[i].empty()) g.Play(steps[i]);
    // Three frames each: the cache takes a part only once it held still.
    for (int f = 0; f < 3; ++f) {
      cached.renderer->Draw(g.engine(), 0);
      direct.renderer->Draw(g.engine(), 0);
      SDL_Rect where{};
      EXPECT_LE(Differing(cached, direct, 6, &where), w * h / 2000)
          << "step " << i << " frame " << f << ", at " << where.x << "," << where.y << " " << where.w << "x" << where.h;
    }
  }
  EXPECT_GT(cached.renderer->cachedCopies(), 0) << "nothing came from the cache";
}

TEST(CachedDrawingTest, TitleTownAndPanelLookAsDrawnAfresh) {
  ScriptedGame g;
  ExpectSameFrames(
      g, 1280, 720,
      {"clock set 2026 3 1 10 0 0\nframes 30", "tap StartClick\nframes 2", "tap Factory1_1\nframes 2",
       "tap factory/0/7\nframes 2", "clock add 6\nseconds 0.5", "key back\nframes 5", "tap WarehouseOpen\nframes 2"});
}

TEST(CachedDrawingTest, OtherWindowSizesLookAsDrawnAfresh) {
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1000, 700}}) {
    ScriptedGame g;
    ExpectSameFrames(g, w, h, {"clock set 2026 3 1 10 0 0\nframes 30", "tap StartClick\nframes 2"});
  }
}

// A part that changes after it was cached shows its new look at once.
TEST(CachedDrawingTest, ChangedTextMovedAndHiddenPartsShowAtOnce) {
  engine::SetCanvasSize({1280, 720});
  engine::Engine e;
  auto& panel = Box(e, "panel", nullptr, 0, 0, 600, 300);
  panel.AddComponent<engine::Image>().color = {0.9f, 0.9f, 0.8f, 1};
  auto& label = Box(e, "label", &panel, 0, 50, 500, 80).AddComponent<engine::Text>();
  label.text = "<size=40>first</size>";
  auto& dot = Box(e, "dot", &panel, -200, -80, 60, 60);
  dot.AddComponent<engine::Image>().color = {0.8f, 0.1f, 0.1f, 0.7f};
  e.Boot();
  SoftCanvas cached(1280, 720), direct(1280, 720);
  direct.renderer->SetCaching(false);
  auto same = [&](const char* what) {
    cached.renderer->Draw(e, 0);
    direct.renderer->Draw(e, 0);
    EXPECT_LE(Differing(cached, direct, 3), 100) << what;
  };
  for (int i = 0; i < 4; ++i) same("still");
  EXPECT_GT(cached.renderer->cachedCopies(), 0);
  label.text = "<size=40>second, longer</size>";
  same("text changed");
  dot.localPosition = {200, -80, 0};
  same("moved");
  dot.SetActive(false);
  same("hidden");
  panel.localScale = {1.5f, 1.5f, 1};
  same("scaled");
}

}  // namespace
