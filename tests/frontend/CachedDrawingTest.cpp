// Parts of the scene that hold still are drawn once into textures and copied from then
// on: the frames must look as when everything is drawn afresh, also right after a part
// changes, moves or hides, and at another window size. The work smoke, the one thing that
// moves by itself, is redrawn alone where only it moved, and looks as in a frame drawn
// whole; under a dialog's dim it stands still in the dim's backdrop and asks for no frames.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "app/GameSession.h"
#include "engine/Log.h"
#include "frontend/Renderer.h"
#include "scene/Art.h"
#include "tests/frontend/FrontendTestUtil.h"
#include "tests/frontend/SoftCanvas.h"
#include "tests/support/BusyTown.h"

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

constexpr engine::Color kBlue{0.2f, 0.4f, 0.9f, 1};

// A box of one colour with a label on it, as a button or a panel.
engine::GameObject& Labelled(engine::Engine& e, engine::GameObject* parent, float x, float y, float w, float h,
                             engine::Color color, const char* text) {
  auto& box = Box(e, "box", parent, x, y, w, h);
  box.AddComponent<engine::Image>().color = color;
  Box(e, "label", &box, 0, 0, w - 20, h - 10).AddComponent<engine::Text>().text = text;
  return box;
}

// Frames drawn from the cache and afresh look the same, and some parts come from the
// cache: the bytes of the pictures it keeps.
std::size_t KeptBytesOfSameFrames(engine::Engine& e) {
  SoftCanvas cached(1280, 720), direct(1280, 720);
  direct.renderer->SetCaching(false);
  for (int f = 0; f < 4; ++f) {
    cached.renderer->Draw(e, 0);
    direct.renderer->Draw(e, 0);
    EXPECT_LE(Differing(cached, direct, 6), 100) << "frame " << f;
  }
  EXPECT_GT(cached.renderer->cachedCopies(), 0) << "nothing came from the cache";
  return cached.renderer->cachedBytes();
}

// A picture earns its bytes: bands of flat colour over the whole canvas are drawn as they
// are, and a canvas-wide part that is mostly clear (a menu's few buttons) keeps its
// buttons' pictures, not one of the whole canvas; the frames look the same.
TEST(CachedDrawingTest, FlatFillsAndMostlyClearPartsKeepNoPictureOfTheirOwn) {
  engine::SetCanvasSize({1280, 720});
  engine::Engine e;
  auto& sky = Box(e, "sky", nullptr, 0, 0, 1280, 720);
  for (int i = 0; i < 12; ++i)
    Box(e, "band", &sky, 0, 330 - 60.0f * float(i), 1280, 61).AddComponent<engine::Image>().color = {
        0.4f, 0.6f, 0.9f - 0.02f * float(i), 1};
  auto& menu = Box(e, "menu", nullptr, 0, 0, 1280, 720);
  for (int i = 0; i < 3; ++i) Labelled(e, &menu, -400 + 400.0f * float(i), -300, 200, 60, kBlue, "<size=30>Go</size>");
  e.Boot();
  EXPECT_LT(KeptBytesOfSameFrames(e), std::size_t(1280 * 720 * 4) / 4);
}

// A part's picture keeps only what it draws, not the room kept around a text for what
// might spill out of its rectangle.
TEST(CachedDrawingTest, APictureKeepsOnlyWhatItDraws) {
  engine::SetCanvasSize({1280, 720});
  engine::Engine e;
  Labelled(e, nullptr, 100, 50, 200, 60, kBlue, "<size=30>Go</size>");
  e.Boot();
  EXPECT_LE(KeptBytesOfSameFrames(e), std::size_t(202 * 62 * 4));
}

// The window draws a frame only when something changed: a hidden part's picture goes
// after a few seconds, however few frames were drawn meanwhile, and comes back when shown.
TEST(CachedDrawingTest, PicturesOfHiddenPartsGoAfterAFewSecondsOfFewFrames) {
  engine::SetCanvasSize({1280, 720});
  engine::Engine e;
  auto& panel = Labelled(e, nullptr, 0, 0, 600, 300, {0.9f, 0.9f, 0.8f, 1}, "<size=40>kept</size>");
  e.Boot();
  SoftCanvas c(1280, 720);
  for (int f = 0; f < 4; ++f) c.renderer->Draw(e, f / 30.0);
  EXPECT_GT(c.renderer->cachedTextures(), 0);
  panel.SetActive(false);
  double at = 1;
  for (; at < 4; at += 1) c.renderer->Draw(e, at);
  EXPECT_GT(c.renderer->cachedTextures(), 0) << "kept for a while";
  for (; at < 8; at += 1) c.renderer->Draw(e, at);
  EXPECT_EQ(c.renderer->cachedTextures(), 0) << "given back";
  panel.SetActive(true);
  for (int f = 0; f < 4; ++f) c.renderer->Draw(e, at + f / 30.0);
  EXPECT_GT(c.renderer->cachedTextures(), 0);
}

void ExpectSmokeFramesAsWhole(engine::Engine& e, int w, int h) {
  SoftCanvas parts(w, h), whole(w, h);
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
    SoftCanvas c(1280, 720);
    bool animated = false;
    c.renderer->Stamp(e, animated);
    return animated;
  }
  engine::Engine e;
  std::unique_ptr<engine::Engine> fresh;  // a scene of a case of its own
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
  // A clear menu over the whole canvas that draws only in a few places: a button
  // over one site's smoke and one far from any.
  auto& menu = Box(e, "menu", nullptr, 0, 0, 1280, 720);
  menu.AddComponent<engine::Image>().color = {0, 0, 0, 0};
  auto& inSmoke = Box(e, "inSmoke", &menu, -500, -120, 60, 40);
  inSmoke.AddComponent<engine::Image>().color = {0.9f, 0.2f, 0.2f, 0.6f};
  auto& far = Box(e, "far", &menu, 500, 300, 80, 40);
  far.AddComponent<engine::Image>().color = {0.9f, 0.9f, 0.2f, 1};
  e.Boot();
  ExpectSmokeFramesAsWhole(e, 1280, 720);
}

// Under a dim, a frame draws only the places of what changed over the last frame, and
// looks as a frame drawn whole; a change under the dim or a part that goes draws it whole.
TEST_F(SmokeFramesTest, ChangesOverADimRedrawOnlyTheirPlaces) {
  RegisterArt(e.resources);
  auto& town = Box(e, "town", nullptr, 0, 0, 1280, 720);
  town.AddComponent<engine::Image>().color = {0.3f, 0.6f, 0.3f, 1};
  engine::ParticleEmitter& smoke = Site(&town, -300, -100);
  auto& under = Box(e, "under", &town, 300, 200, 200, 60).AddComponent<engine::Text>();
  under.text = "<size=30>under</size>";
  auto& dim = Dim(nullptr);
  auto& dialog = Box(e, "dialog", &dim, 0, 0, 700, 400);
  dialog.AddComponent<engine::Image>().sprite = e.resources.LoadSprite("UI/panel");
  auto& timer = Box(e, "timer", &dialog, 0, 100, 300, 50).AddComponent<engine::Text>();
  timer.text = "<size=30>0:10</size>";
  auto& dot = Box(e, "dot", &dialog, -200, -100, 60, 60);
  dot.AddComponent<engine::Image>().color = {0.8f, 0.1f, 0.1f, 0.7f};
  auto& popup = Box(e, "popup", nullptr, 400, -250, 200, 100);
  popup.AddComponent<engine::Image>().color = {0.9f, 0.9f, 0.2f, 1};
  e.Boot();
  smoke.Play();
  // Both draw from the cache: the smoke under the dim stands still in both backdrops.
  SoftCanvas parts(1280, 720), whole(1280, 720);
  double at = 0;
  for (int f = 0; f < 3; ++f) parts.renderer->Draw(e, at += 0.1), whole.renderer->Draw(e, at);
  // `inParts`: drawn in parts; `small`: parts of less than an eighth of the canvas (a part
  // that goes redraws its parent's place).
  struct Step {
    const char* what;
    std::function<void()> change;
    bool inParts, small;
  };
  const Step steps[] = {
      {"the timer", [&] { timer.text = "<size=30>0:09</size>"; }, true, true},
      {"the timer, longer", [&] { timer.text = "<size=30>0:08 left</size>"; }, true, true},
      {"a part moved",
       [&] {
         dot.localPosition = {200, -100, 0};
       },
       true, true},
      {"a part hidden", [&] { dot.SetActive(false); }, true, false},
      {"nothing", [] {}, true, true},
      {"under the dim", [&] { under.text = "<size=30>changed</size>"; }, false, false},
      {"the timer again", [&] { timer.text = "<size=30>0:07</size>"; }, true, true},
      {"a part over the dim gone", [&] { popup.SetActive(false); }, false, false},
  };
  for (const Step& step : steps) {
    step.change();
    at += 1;
    EXPECT_EQ(parts.renderer->DrawChanged(e, at), step.inParts) << step.what;
    whole.renderer->Draw(e, at);
    EXPECT_LE(Differing(parts, whole, 6), 1280 * 720 / 2000) << step.what;
    long long area = 0;
    for (const SDL_Rect& r : parts.renderer->redrawn()) area += (long long)r.w * r.h;
    if (step.inParts) {
      EXPECT_LT(area * (step.small ? 8 : 2), 1280LL * 720) << step.what;
    }
  }
}

// Under a dim the town's smoke stands still in the backdrop: its ready-made pictures are
// given back, while smoke over the dim still moves, and the town's comes back as it was
// once the dim goes.
TEST_F(SmokeFramesTest, UnderADimTheSmokesPicturesAreGivenBack) {
  auto& town = Box(e, "town", nullptr, 0, 0, 1280, 720);
  town.AddComponent<engine::Image>().color = {0.3f, 0.6f, 0.3f, 1};
  for (int i = 0; i < 4; ++i) Site(&town, -500 + float(i) * 150, -100);
  auto& dim = Dim(nullptr);
  dim.SetActive(false);
  auto& dialog = Box(e, "dialog", &dim, 300, 100, 400, 300);
  dialog.AddComponent<engine::Image>().color = {0.9f, 0.9f, 0.8f, 1};
  engine::ParticleEmitter& inDialog = Site(&dialog, 0, 0);
  inDialog.color = {0.2f, 0.2f, 0.9f, 0.8f};
  inDialog.Stop();
  e.Boot();
  SoftCanvas cached(1280, 720), direct(1280, 720);
  direct.renderer->SetCaching(false);
  double at = 0;
  // Under the dim only the dialog moves: it is compared alone there.
  const SDL_Rect inside{740, 110, 400, 300};
  // In the open, frames after the first redraw only the smoke, as the window's do.
  auto frames = [&](const char* what, int n, const SDL_Rect* only) {
    for (int f = 0; f < n; ++f) {
      at += 0.07;
      if (only || f == 0 || !cached.renderer->RedrawSmoke(e, at)) cached.renderer->Draw(e, at);
      direct.renderer->Draw(e, at);
      int differing = 0;
      if (only) {
        for (int y = only->y; y < only->y + only->h; ++y)
          for (int x = only->x; x < only->x + only->w; ++x)
            for (int shift : {0, 8, 16})
              differing +=
                  std::abs(int((cached.At(x, y) >> shift) & 255u) - int((direct.At(x, y) >> shift) & 255u)) > 6;
      } else {
        differing = Differing(cached, direct, 6);
      }
      EXPECT_LE(differing, 1280 * 720 / 2000) << what << " frame " << f;
    }
  };
  frames("the town", 4, nullptr);
  const std::size_t inTown = cached.renderer->smokeBytes();
  EXPECT_GT(inTown, 0u);
  dim.SetActive(true);
  frames("under the dim", 3, &inside);
  // What the looks are made from stays, so that making them again allocates nothing.
  EXPECT_LT(cached.renderer->smokeBytes() * 4, inTown) << "the smoke's pictures are held under the dim";
  inDialog.Play();
  frames("smoke over the dim", 40, &inside);
  EXPECT_GT(cached.renderer->smokeBytes(), 0u);
  inDialog.Stop();
  dim.SetActive(false);
  frames("the dim gone", 40, nullptr);
}

// The production panel over the busy town: its countdown, each second, redraws only its place.
TEST_F(SmokeFramesTest, ThePanelsCountdownOverTheBusyTownRedrawsOnlyItsPlace) {
  engine::Log::SetQuiet(true);
  BusyTown town;
  ASSERT_TRUE(town.ready);
  auto play = [&](const char* script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    ASSERT_EQ(town.session.RunScript(in, out, err), 0) << err.str();
  };
  play("tap Factory1_1\nframes 2\n");
  SoftCanvas parts(1280, 720), whole(1280, 720);
  double at = 0;
  for (int f = 0; f < 3; ++f) parts.renderer->Draw(town.engine(), at += 0.1), whole.renderer->Draw(town.engine(), at);
  for (int second = 1; second <= 3; ++second) {
    play("seconds 1\n");
    at += 1;
    EXPECT_TRUE(parts.renderer->DrawChanged(town.engine(), at)) << "second " << second;
    whole.renderer->Draw(town.engine(), at);
    SDL_Rect where{};
    EXPECT_LE(Differing(parts, whole, 6, &where), 1280 * 720 / 2000)
        << "second " << second << ", at " << where.x << "," << where.y << " " << where.w << "x" << where.h;
    long long area = 0;
    for (const SDL_Rect& r : parts.renderer->redrawn()) area += (long long)r.w * r.h;
    EXPECT_GT(area, 0) << "second " << second;
    EXPECT_LT(area * 8, 1280LL * 720) << "second " << second;
  }
  engine::Log::SetQuiet(false);
}

// The game's town with every site working, at the default zoom and far out.
TEST_F(SmokeFramesTest, TheBusyTownRedrawsOnlyItsSmoke) {
  engine::Log::SetQuiet(true);
  BusyTown town;
  ASSERT_TRUE(town.ready);
  ExpectSmokeFramesAsWhole(town.engine(), 1280, 720);
  engine::Log::SetQuiet(false);
}

// A site alone, one with a see-through bar and a label drawn over its smoke, and one with a
// wide neighbour drawn after it: once its place is kept, a step shows only where its puffs
// were and are, and still looks as a whole frame.
TEST_F(SmokeFramesTest, ASmokeShowsOnlyWhereItsPuffsMove) {
  enum class Over { Nothing, BarAndLabel, ANeighbour };
  for (Over over : {Over::Nothing, Over::BarAndLabel, Over::ANeighbour}) {
    SCOPED_TRACE(over == Over::Nothing       ? "alone"
                 : over == Over::BarAndLabel ? "under a bar and a label"
                                             : "a neighbour");
    engine::Engine& e = *(fresh = std::make_unique<engine::Engine>());
    RegisterArt(e.resources);
    auto& ground = Box(e, "ground", nullptr, 0, -200, 1280, 300);
    ground.AddComponent<engine::Image>().color = {0.3f, 0.6f, 0.3f, 1};
    // A building with its smoke on an object of its own, or on itself (rising from its middle).
    auto site = [&](float x, float w, bool ownObject) {
      auto& building = Box(e, "site", &ground, x, 0, w, 64);
      building.AddComponent<engine::Image>().color = {0.6f, 0.4f, 0.3f, 1};
      auto& smoke =
          (ownObject ? e.scene().CreateObject("smoke", &building) : building).AddComponent<engine::ParticleEmitter>();
      smoke.color = {1, 1, 1, 0.8f};
      smoke.Play();
    };
    site(-200, 64, true);
    if (over == Over::BarAndLabel) {
      auto& bar = Box(e, "bar", &ground, -190, 80, 120, 16);
      bar.AddComponent<engine::Image>().color = {0.1f, 0.2f, 0.8f, 0.6f};
      auto& label = Box(e, "label", nullptr, -180, -80, 100, 30).AddComponent<engine::Text>();
      label.text = "<size=20>Wood</size>";
    }
    // Its building reaches over the first smoke's place, its own smoke has a place apart.
    if (over == Over::ANeighbour) site(-100, 100, false);
    SoftCanvas parts(1280, 720), whole(1280, 720);
    for (int f = 0; f < 3; ++f) parts.renderer->Draw(e, 0);
    long long smallestPlace = -1, largestShown = 0;
    for (int step = 1; step <= 20; ++step) {
      const double at = step / 15.0;
      ASSERT_TRUE(parts.renderer->RedrawSmoke(e, at)) << "step " << step;
      whole.renderer->Draw(e, at);
      EXPECT_LE(Differing(parts, whole, 6), 0) << "step " << step;
      for (const SDL_Rect& r : parts.renderer->redrawn()) {
        const long long area = (long long)r.w * r.h;
        if (step == 1) smallestPlace = smallestPlace < 0 ? area : std::min(smallestPlace, area);
        if (step > 2) largestShown = std::max(largestShown, area);
      }
    }
    EXPECT_GT(smallestPlace, 0);
    EXPECT_LT(largestShown * 10, smallestPlace * 9) << "a step shows a whole place";
  }
}

// Whatever the last frame left, a frame that needs drawing whole is not drawn in parts.
TEST_F(SmokeFramesTest, NoPartialFrameWhereAWholeOneIsNeeded) {
  Site(nullptr, 0, -100);
  SoftCanvas c(1280, 720);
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
