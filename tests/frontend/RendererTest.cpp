#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/HouseAds.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"
#include "frontend/Renderer.h"
#include "scene/Art.h"
#include "tests/frontend/FrontendTestUtil.h"
#include "tests/frontend/SoftCanvas.h"

namespace {

using engine::Color;

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetCanvasSize({1280, 720});
    RegisterArt(e.resources);
  }
  // Canvas point to pixel at 1280x720.
  static int Px(float x) { return int(x + 640); }
  static int Py(float y) { return int(360 - y); }
  engine::Image& Solid(engine::GameObject& o, Color c) {
    auto& img = o.AddComponent<engine::Image>();
    img.color = c;
    return img;
  }
  engine::Engine e;
};

// A panel, a text on it, a button and an icon: each shows where it should.
TEST_F(RendererTest, DrawsPanelTextButtonAndIcon) {
  auto& panel = Box(e, "panel", nullptr, 0, 0, 600, 400);
  Solid(panel, {0.8f, 0.1f, 0.1f, 1});
  auto& label = Box(e, "label", &panel, 0, 120, 500, 80);
  auto& text = label.AddComponent<engine::Text>();
  text.text = "Factory Town";
  text.color = {1, 1, 1, 1};
  text.fontSize = 40;
  auto& button = Box(e, "button", &panel, -150, -100, 200, 80);
  button.AddComponent<engine::Button>();
  button.AddComponent<engine::Image>().sprite = e.resources.LoadSprite("UI/button");
  auto& icon = Box(e, "icon", &panel, 150, -100, 96, 96);
  icon.AddComponent<engine::Image>().sprite = e.resources.LoadSprite("ItemIcons/3");

  const Picture p = Shoot(e, 1280, 720, "scene");
  ASSERT_TRUE(p.ok());
  EXPECT_GT(p.Count(Px(-280), Py(180), Px(280), Py(160), 204, 26, 26, 20), 1000) << "panel red";
  EXPECT_GT(p.Count(Px(-250), Py(160), Px(250), Py(80), 255, 255, 255, 30), 300) << "text pixels";
  EXPECT_GT(p.Count(Px(-250), Py(-60), Px(-50), Py(-140), 70, 140, 230, 30), 3000) << "button blue";
  EXPECT_GT(p.Count(Px(102), Py(-52), Px(198), Py(-148), 230, 70, 30, 40), 200) << "the fire icon's flame";
  // Outside the panel the canvas shows its own colour.
  EXPECT_EQ(p.Count(0, 0, 200, 200, 34, 38, 48, 2), 200 * 200);
}

// A group marked with its drawing bounds is skipped whole while the bounds are off
// screen, whatever its children reach; on screen it draws as any object.
TEST_F(RendererTest, AGroupOffScreenByItsBoundsIsNotDrawn) {
  auto& group = Box(e, "group", nullptr, 0, 0, 0, 0);
  auto& bounds = group.AddComponent<engine::DrawBounds>();
  auto& child = Box(e, "child", &group, 0, 0, 200, 200);
  Solid(child, {0.8f, 0.1f, 0.1f, 1});
  struct Case {
    engine::Rect bounds;
    bool drawn;
  };
  for (const Case& c : {Case{{-100, -100, 100, 100}, true}, Case{{700, -100, 900, 100}, false},
                        Case{{-900, 400, -700, 600}, false}, Case{{600, -100, 900, 100}, true}}) {
    bounds.bounds = c.bounds;
    const Picture p = Shoot(e, 1280, 720, "bounds");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.Count(Px(-90), Py(90), Px(90), Py(-90), 204, 26, 26, 20) > 1000, c.drawn)
        << c.bounds.xMin << "," << c.bounds.yMin;
  }
  // The bounds move and scale with the group.
  bounds.bounds = {-100, -100, 100, 100};
  group.localPosition = {2000, 0, 0};
  child.localPosition = {-2000, 0, 0};
  EXPECT_EQ(Shoot(e, 1280, 720, "moved").Count(Px(-90), Py(90), Px(90), Py(-90), 204, 26, 26, 20), 0);
  group.localScale = {30, 30, 1};
  child.localPosition = {-2000.0f / 30, 0, 0};
  EXPECT_GT(Shoot(e, 1280, 720, "scaled").Count(Px(-90), Py(90), Px(90), Py(-90), 204, 26, 26, 20), 1000);
}

TEST_F(RendererTest, EmptyTextDrawsNoTextPixels) {
  auto& panel = Box(e, "panel", nullptr, 0, 0, 600, 400);
  Solid(panel, {0.8f, 0.1f, 0.1f, 1});
  auto& text = Box(e, "label", &panel, 0, 120, 500, 80).AddComponent<engine::Text>();
  text.color = {1, 1, 1, 1};
  const Picture p = Shoot(e, 1280, 720, "notext");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.Count(Px(-250), Py(160), Px(250), Py(80), 255, 255, 255, 30), 0);
}

TEST_F(RendererTest, SizeTagsMakeTallerTextAndLineBreaksStackLines) {
  auto height = [&](const std::string& s) {
    engine::Engine local;
    auto& t = Box(local, "t", nullptr, 0, 0, 1000, 600).AddComponent<engine::Text>();
    t.text = s;
    t.color = {1, 1, 1, 1};
    const Picture p = Shoot(local, 1280, 720, "size");
    int top = -1, bottom = -1;
    for (int y = 0; y < p.h; ++y)
      if (p.Count(0, y, p.w, y + 1, 255, 255, 255, 60) > 0) {
        if (top < 0) top = y;
        bottom = y;
      }
    return top < 0 ? 0 : bottom - top;
  };
  const int plain = height("Wood");
  const int big = height("<size=72>Wood</size>");
  const int twoLines = height("Wood\nStone");
  EXPECT_GT(plain, 10);
  EXPECT_GT(big, plain * 2);
  EXPECT_GT(twoLines, plain * 2);
}

TEST_F(RendererTest, LetterboxesAtOtherAspects) {
  struct Case {
    int w, h;
    SDL_Rect canvas;  // where the canvas should land
  };
  for (const Case& c : {Case{1280, 960, {0, 120, 1280, 720}}, Case{1920, 720, {320, 0, 1280, 720}},
                        Case{640, 360, {0, 0, 640, 360}}, Case{1024, 768, {0, 96, 1024, 576}}}) {
    const Picture p = Shoot(e, c.w, c.h, "box");
    ASSERT_TRUE(p.ok());
    const int total = p.w * p.h, inside = c.canvas.w * c.canvas.h;
    EXPECT_EQ(p.Count(0, 0, p.w, p.h, 0, 0, 0, 2), total - inside) << c.w << "x" << c.h << " bars";
    EXPECT_EQ(p.Count(c.canvas.x, c.canvas.y, c.canvas.x + c.canvas.w, c.canvas.y + c.canvas.h, 34, 38, 48, 2), inside)
        << c.w << "x" << c.h << " canvas";
  }
}

TEST_F(RendererTest, LocalScaleDoublesTheDrawnSize) {
  auto& parent = Box(e, "map", nullptr, 0, 0, 400, 400);
  auto& child = Box(e, "house", &parent, 50, 0, 100, 60);
  Solid(child, {0, 1, 0, 1});
  const Picture one = Shoot(e, 1280, 720, "s1");
  parent.localScale = {2, 2, 1};
  const Picture two = Shoot(e, 1280, 720, "s2");
  const auto [a0, a1] = one.SpanOnRow(360, 0, 255, 0, 10);
  const auto [b0, b1] = two.SpanOnRow(360, 0, 255, 0, 10);
  EXPECT_NEAR(a1 - a0 + 1, 100, 1);
  EXPECT_NEAR(b1 - b0 + 1, 200, 1);
  // Scaled about the parent's pivot: the child's offset doubles as well.
  EXPECT_NEAR((a0 + a1) / 2.0, 640 + 50, 1);
  EXPECT_NEAR((b0 + b1) / 2.0, 640 + 100, 1);
}

TEST_F(RendererTest, ChildOrderInactiveObjectsFillAndSlider) {
  auto& below = Box(e, "below", nullptr, -100, 0, 200, 200);
  Solid(below, {1, 0, 0, 1});
  auto& above = Box(e, "above", nullptr, 0, 0, 200, 200);
  Solid(above, {0, 0, 1, 1});
  auto& hidden = Box(e, "hidden", &above, 0, 0, 50, 50);
  Solid(hidden, {1, 1, 0, 1});
  hidden.SetActive(false);
  auto& bar = Box(e, "bar", nullptr, 0, -250, 400, 40);
  Solid(bar, {0, 1, 0, 1}).fillAmount = 0.25f;
  auto& slider = Box(e, "slider", nullptr, 0, 250, 400, 40);
  auto& s = slider.AddComponent<engine::Slider>();
  s.SetMax(4);
  s.SetValue(3);

  const Picture p = Shoot(e, 1280, 720, "order");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.At(Px(-50), Py(0))[2], 255) << "the later sibling is on top";
  EXPECT_EQ(p.Count(Px(-25), Py(25), Px(25), Py(-25), 255, 255, 0, 30), 0) << "inactive child drawn";
  const auto [f0, f1] = p.SpanOnRow(Py(-250), 0, 255, 0, 10);
  EXPECT_NEAR(f1 - f0 + 1, 100, 2) << "a quarter of the bar";
  // The slider's fill is green and covers about three quarters of its track.
  const auto [g0, g1] = p.SpanOnRow(Py(250), 90, 210, 100, 50);
  EXPECT_NEAR(double(g1 - g0 + 1) / 400.0, 0.75, 0.05);
}

TEST_F(RendererTest, PressedAndDisabledButtonsLookDifferent) {
  auto& b = Box(e, "b", nullptr, 0, 0, 200, 100);
  auto& button = b.AddComponent<engine::Button>();
  Solid(b, {1, 1, 1, 1});
  auto bright = [&] {
    const Picture p = Shoot(e, 1280, 720, "press");
    return int(p.At(640, 360)[0]);
  };
  const int normal = bright();
  button.pressed = true;
  const int pressed = bright();
  button.pressed = false;
  button.interactable = false;
  const int disabled = bright();
  EXPECT_EQ(normal, 255);
  EXPECT_LT(pressed, 230);
  EXPECT_LT(disabled, 230);
}

TEST_F(RendererTest, EmittingSmokeShowsPuffsAboveTheBuilding) {
  auto& building = Box(e, "b", nullptr, 0, -100, 128, 128);
  auto& smoke = e.scene().CreateObject("smoke", &building);
  auto& em = smoke.AddComponent<engine::ParticleEmitter>();
  em.color = {1, 1, 1, 1};
  auto whiteAbove = [&] {
    const Picture p = Shoot(e, 1280, 720, "smoke");
    return p.Count(Px(-64), Py(100), Px(120), Py(-60), 255, 255, 255, 120);
  };
  EXPECT_EQ(whiteAbove(), 0);
  em.Play();
  EXPECT_GT(whiteAbove(), 100);
}

// Two renderers at once (a window and a `shot`): the first one going must not take
// the font library from under the second.
TEST_F(RendererTest, RenderersShareTheFontLibrary) {
  auto& t = Box(e, "t", nullptr, 0, 0, 600, 100).AddComponent<engine::Text>();
  t.text = "Computer";
  t.color = {1, 1, 1, 1};
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* sr = SDL_CreateSoftwareRenderer(s);
  {
    auto first = std::make_unique<frontend::Renderer>(sr);
    first->Draw(e, 0);
    frontend::Renderer second(sr);
    second.Draw(e, 0);
    first.reset();
    second.Draw(e, 0);
    EXPECT_TRUE(second.hasFont());
  }
  const Picture p = Shoot(e, 1280, 720, "two");
  EXPECT_GT(p.Count(0, 300, 1280, 420, 255, 255, 255, 30), 100);
  SDL_DestroyRenderer(sr);
  SDL_FreeSurface(s);
}

}  // namespace

// A sprite much wider than the window (the town map's strips) is cut to its visible part;
// every texel must still land where the whole sprite would put it, at any scroll, also
// at the window's edges. Texels come in runs of three, so that the middle one of a run
// shows its pure colour under linear filtering.
TEST_F(RendererTest, WideSpriteKeepsItsTexelsInPlaceWhenScrolled) {
  engine::Sprite stripes;
  stripes.path = "test/stripes";
  stripes.width = 60;
  stripes.height = 1;
  for (int i = 0; i < 60; ++i) stripes.rgba.push_back((i / 3) % 2 ? 0x0000FFFFu : 0xFF0000FFu);
  const engine::Sprite* sprite = e.resources.AddSprite(stripes);
  auto& strip = Box(e, "strip", nullptr, 0, 0, 12000, 200);  // 200 canvas units a texel
  strip.AddComponent<engine::Image>().sprite = sprite;
  for (float scroll : {0.0f, 1000.0f, -2345.0f, 5350.0f}) {
    strip.localPosition.Edit([&](engine::Vec3& p) { p.x = scroll; });
    const Picture p = Shoot(e, 1280, 720, "wide");
    ASSERT_TRUE(p.ok());
    int checked = 0;
    for (int x = 0; x < 1280; x += 3) {
      // Texel k covers canvas x from -6000 + scroll + 200k; pixels are 1:1 with the canvas.
      const float fromLeft = float(x) + 0.5f - 640 - scroll + 6000;
      const int k = int(fromLeft / 200);
      if (k % 3 != 1) continue;
      const bool blue = (k / 3) % 2 == 1;
      const auto* px = p.At(x, 360);
      EXPECT_NEAR(px[0], blue ? 0 : 255, 8) << "scroll " << scroll << " x " << x;
      EXPECT_NEAR(px[2], blue ? 255 : 0, 8) << "scroll " << scroll << " x " << x;
      ++checked;
    }
    EXPECT_GT(checked, 100);
  }
}

// Under an opaque picture that hides the whole canvas nothing is drawn (the words there
// are never made), and the frame is that picture; a cover that lets anything through or
// leaves an edge of the canvas open is drawn over what lies under it, as ever.
TEST(RendererCoverTest, WhatAnOpaquePictureHidesIsNotDrawn) {
  engine::SetCanvasSize({1280, 720});
  auto picture = [](bool holed) {
    engine::Sprite s;
    s.path = holed ? "test/holed" : "test/opaque";
    s.width = s.height = 2;
    for (int i = 0; i < 4; ++i) s.rgba.push_back(holed && i == 3 ? 0x33669900u : 0x336699FFu);
    return s;
  };
  struct Case {
    const char* name;
    float w;
    float alpha;
    int sprite;  // 0: a plain colour, 1: an opaque picture, 2: a picture with a see-through texel
    bool hidden;
  } cases[] = {
      {"an opaque colour over the canvas", 1280, 1, 0, true}, {"an opaque picture over the canvas", 1280, 1, 1, true},
      {"a see-through colour", 1280, 0.5f, 0, false},         {"a picture with a see-through texel", 1280, 1, 2, false},
      {"an edge of the canvas left open", 1276, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine e;
    auto& under = Box(e, "under", nullptr, 0, 0, 800, 200);
    auto& text = under.AddComponent<engine::Text>();
    text.text = "words under the cover";
    text.fontSize = 40;
    text.color = {1, 1, 1, 1};
    auto& cover = Box(e, "cover", nullptr, 0, 0, c.w, 720);
    auto& img = cover.AddComponent<engine::Image>();
    img.color = c.sprite ? Color{1, 1, 1, c.alpha} : Color{0.2f, 0.4f, 0.6f, c.alpha};
    if (c.sprite) img.sprite = e.resources.AddSprite(picture(c.sprite == 2));
    SoftCanvas canvas(1280, 720);
    canvas.renderer->Draw(e, 0);
    if (!c.hidden) {
      EXPECT_GT(canvas.renderer->text().drawnHere(), 0u);
      continue;
    }
    EXPECT_EQ(canvas.renderer->text().drawnHere(), 0u);
    int other = 0;
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) other += (canvas.At(x, y) & 0xffffffu) != 0x336699u;
    EXPECT_EQ(other, 0);
  }
}

// A picture stretched over much of the canvas looks filtered, blended between its texels:
// a smooth one (a gradient of a step or two a row) within a few steps a channel of the
// blend, a sharp one with the blend's mixed colours between its texels.
TEST(RendererStretchTest, AStretchedPictureLooksFiltered) {
  engine::SetCanvasSize({1280, 720});
  engine::Engine e;
  engine::Sprite gradient;
  gradient.path = "test/gradient";
  gradient.width = 4;
  gradient.height = 64;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 4; ++x) gradient.rgba.push_back(std::uint32_t(60 + 2 * y) << 24 | 0x8000FFu);
  engine::Sprite sharp;
  sharp.path = "test/sharp";
  sharp.width = 2;
  sharp.height = 1;
  sharp.rgba = std::vector<std::uint32_t>{0x000000FFu, 0xFFFFFFFFu};
  auto& left = Box(e, "left", nullptr, -320, 0, 640, 720);
  left.AddComponent<engine::Image>().sprite = e.resources.AddSprite(gradient);
  auto& right = Box(e, "right", nullptr, 320, 0, 640, 720);
  right.AddComponent<engine::Image>().sprite = e.resources.AddSprite(sharp);
  SoftCanvas canvas(1280, 720);
  canvas.renderer->Draw(e, 0);
  for (int y = 20; y < 700; y += 7) {
    // Texel row k is centred at 11.25 (k + 0.5) pixels from the top.
    const float k = std::clamp((float(y) + 0.5f) / 11.25f - 0.5f, 0.0f, 63.0f);
    const float want = 60 + 2 * k;
    EXPECT_NEAR(float(canvas.At(300, y) >> 16 & 255u), want, 6) << "row " << y;
  }
  // Half way between the sharp picture's two texel centres: the blend of black and white.
  EXPECT_NEAR(int(canvas.At(960, 360) & 255u), 128, 40);
}

namespace {

// While the house ad plays, its panel and countdown cover the game; after Closed the game shows again.
TEST(AdOverlayTest, AVideoCoversTheGameUntilItCloses) {
  engine::SetCanvasSize({1280, 720});
  engine::Services s;
  auto ads = std::make_unique<engine::HouseAds>(5.0, 0.01);
  engine::HouseAds& house = *ads;
  house.SetAutomatic(false);
  s.ads = std::move(ads);
  engine::Engine e(std::move(s));
  RegisterArt(e.resources);
  auto& panel = Box(e, "panel", nullptr, 0, 0, 1280, 720);
  panel.AddComponent<engine::Image>().color = {0.8f, 0.1f, 0.1f, 1};
  auto red = [](const Picture& p) { return p.Count(0, 0, 1280, 720, 204, 26, 26, 20); };

  const Picture before = Shoot(e, 1280, 720, "ad-before");
  ASSERT_TRUE(before.ok());
  EXPECT_GT(red(before), 1280 * 700);

  house.Inject(engine::AdEvent::Loaded);
  ASSERT_TRUE(house.WaitDelivered());
  house.ShowRewarded();
  ASSERT_TRUE(house.watching());
  const Picture during = Shoot(e, 1280, 720, "ad-during");
  EXPECT_EQ(red(during), 0) << "the video hides the game";
  // Dark countdown text inside the light panel in the middle.
  EXPECT_GT(during.Count(640 - 300, 360 - 120, 640 + 300, 360 + 120, 25, 25, 38, 60), 200);

  house.Inject(engine::AdEvent::Closed);
  ASSERT_TRUE(house.WaitDelivered());
  EXPECT_GT(red(Shoot(e, 1280, 720, "ad-after")), 1280 * 700);
}

}  // namespace

namespace {

// A scroll view shows its content only inside its rectangle; a view inside another shows
// its own only where both rectangles overlap.
TEST_F(RendererTest, ScrollViewsClipTheirContentAndNestedClipsIntersect) {
  auto& outer = Box(e, "outer", nullptr, 0, 0, 200, 200);
  outer.AddComponent<engine::ScrollView>();
  auto& content = Box(e, "content", &outer, 0, 0, 200, 200);
  Solid(Box(e, "red", &content, 0, 0, 600, 600), {0.8f, 0.1f, 0.1f, 1});
  auto& inner = Box(e, "inner", &content, 150, 0, 200, 100);
  inner.AddComponent<engine::ScrollView>();
  auto& innerContent = Box(e, "innerContent", &inner, 0, 0, 200, 100);
  Solid(Box(e, "green", &innerContent, 0, 0, 800, 800), {0.1f, 0.8f, 0.1f, 1});
  // A sibling after the views is not clipped.
  Solid(Box(e, "blue", nullptr, -400, 0, 100, 100), {0.1f, 0.1f, 0.8f, 1});

  const Picture p = Shoot(e, 1280, 720, "clip");
  ASSERT_TRUE(p.ok());
  const auto red = p.SpanOnRow(Py(80), 204, 26, 26, 20);
  EXPECT_NEAR(red.first, Px(-100), 1);
  EXPECT_NEAR(red.second, Px(100) - 1, 1);
  EXPECT_EQ(p.Count(Px(-300), Py(300), Px(300), Py(101), 204, 26, 26, 20), 0) << "nothing red above the view";
  // Green from the inner view's left edge (x 50) to the outer view's right edge (x 100),
  // between the inner view's top and bottom.
  const auto green = p.SpanOnRow(Py(0), 26, 204, 26, 20);
  EXPECT_NEAR(green.first, Px(50), 1);
  EXPECT_NEAR(green.second, Px(100) - 1, 1);
  EXPECT_EQ(p.Count(0, 0, p.w, Py(51), 26, 204, 26, 20), 0) << "nothing green above the inner view";
  EXPECT_EQ(p.Count(Px(101), 0, p.w, p.h, 26, 204, 26, 20), 0) << "nothing green right of the outer view";
  EXPECT_GT(p.Count(Px(-440), Py(40), Px(-360), Py(-40), 26, 26, 204, 20), 6000) << "the sibling is whole";

  // Scrolled, the content moves under the fixed window of the view.
  innerContent.localPosition.Edit([](engine::Vec3& p) { p.y = 1000; });
  const Picture q = Shoot(e, 1280, 720, "clip2");
  ASSERT_TRUE(q.ok());
  EXPECT_EQ(q.Count(0, 0, q.w, q.h, 26, 204, 26, 20), 0) << "scrolled wholly out of sight";
}

}  // namespace
