// The zoom factor's steps and range, the pinch rule, the held buttons and the auto-scroll.
#include <gtest/gtest.h>

#include <set>

#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "services/AutoScroll.h"
#include "services/MapZoom.h"
#include "services/ZoomIn.h"
#include "services/ZoomOut.h"

namespace {

using engine::TouchPhase;

constexpr float kLargest = 2.9199981689453125f;
constexpr float kSmallest = 0.5200004577636719f;

struct ZoomWorld {
  ZoomWorld() {
    engine::GameObject& central = e.scene().CreateObject("GameManager");
    touchs = &central.AddComponent<MapZoom>();
    content = &e.scene().CreateObject("content");
    touchs->content = content;
    in = &e.scene().CreateObject("ZoomIn").AddComponent<ZoomIn>();
    out = &e.scene().CreateObject("ZoomOut").AddComponent<ZoomOut>();
    in->gameManager = out->gameManager = &central;
    e.Boot();
  }
  void Frame() { e.Frame(1.0 / 60); }
  // One frame with these touches: (x, phase) for each finger on one line.
  void Touches(std::vector<std::pair<float, TouchPhase>> fingers) {
    int id = 1;
    for (auto [x, phase] : fingers) e.input.touches.push_back({id++, {x, 0}, {}, phase});
    Frame();
  }
  engine::Engine e;
  MapZoom* touchs = nullptr;
  engine::GameObject* content = nullptr;
  ZoomIn* in = nullptr;
  ZoomOut* out = nullptr;
};

TEST(Zoom, TheContentStartsAtScaleOneWithDepthZero) {
  ZoomWorld w;
  EXPECT_EQ(w.content->localScale, (engine::Vec3{1, 1, 0}));
}

TEST(Zoom, HeldButtonsReachTheEndsOfTheRangeAndStayThere) {
  struct Case {
    bool zoomIn;
    int steps;
    float end;
  } cases[] = {{true, 96, kLargest}, {false, 24, kSmallest}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoomIn);
    ZoomWorld w;
    (c.zoomIn ? static_cast<engine::PointerHandler*>(w.in) : w.out)->OnPointerDown();
    for (int i = 1; i < c.steps; ++i) w.Frame();
    EXPECT_NE(w.touchs->zoom, c.end);
    w.Frame();
    EXPECT_EQ(w.touchs->zoom, c.end);
    for (int i = 0; i < 30; ++i) w.Frame();
    EXPECT_EQ(w.touchs->zoom, c.end);
    EXPECT_EQ(w.content->localScale, (engine::Vec3{c.end, c.end, 0}));
    (c.zoomIn ? static_cast<engine::PointerHandler*>(w.in) : w.out)->OnPointerUp();
    w.Frame();
    EXPECT_EQ(w.touchs->zoom, c.end);
  }
}

TEST(Zoom, TheFactorTakes121ValuesAndEveryStepUpIsUndoneExactlyByAStepDown) {
  ZoomWorld w;
  for (int i = 0; i < 30; ++i) w.touchs->ZoomOut();
  ASSERT_EQ(w.touchs->zoom, kSmallest);
  std::set<float> seen{w.touchs->zoom};
  for (int i = 0; i < 150; ++i) {
    const float before = w.touchs->zoom;
    w.touchs->ZoomIn();
    if (w.touchs->zoom == before) break;
    seen.insert(w.touchs->zoom);
    w.touchs->ZoomOut();
    EXPECT_EQ(w.touchs->zoom, before) << "from " << before;
    w.touchs->ZoomIn();
  }
  EXPECT_EQ(seen.size(), 121u);
  EXPECT_EQ(w.touchs->zoom, kLargest);
  w.touchs->ZoomOut();
  EXPECT_EQ(w.touchs->zoom, 2.8999981880187988f);
}

TEST(Zoom, BothButtonsHeldStepInAndOutEveryFrame) {
  ZoomWorld w;
  w.in->OnPointerDown();
  w.out->OnPointerDown();
  for (int i = 0; i < 10; ++i) w.Frame();
  EXPECT_EQ(w.touchs->zoom, 1.0f);
}

TEST(Zoom, PinchSequencesStepOncePerFrameByTheComparedDistances) {
  const auto B = TouchPhase::Began, M = TouchPhase::Moved, S = TouchPhase::Stationary;
  ZoomWorld w;
  auto x = [&] { return w.touchs->zoom; };
  // The first pinch of the run, both fingers down in one frame: the touch-down distance
  // against last (0) zooms out; first returns to 0, so the first movement zooms in.
  w.Touches({{0, B}, {100, B}});
  EXPECT_EQ(x(), 0.98f);
  EXPECT_EQ(w.touchs->first, 0);
  w.Touches({{-5, M}, {105, M}});
  EXPECT_EQ(x(), 1.0f);
  w.Touches({{-10, M}, {110, M}});  // spread: in
  EXPECT_FLOAT_EQ(x(), 1.02f);
  w.Touches({{-10, M}, {110, M}});  // the same distance: no step
  EXPECT_FLOAT_EQ(x(), 1.02f);
  w.Touches({{0, M}, {100, M}});  // pinched: out, one step whatever the size of the change
  EXPECT_EQ(x(), 1.0f);
  EXPECT_EQ(w.touchs->last, 100);
  // Only one finger moves: no step.
  w.Touches({{0, S}, {50, M}});
  EXPECT_EQ(x(), 1.0f);
  // One or three touches: nothing, and the distances stay.
  w.Touches({{0, M}});
  w.Touches({{0, M}, {300, M}, {600, M}});
  EXPECT_EQ(x(), 1.0f);
  EXPECT_EQ(w.touchs->first, 100);
  EXPECT_EQ(w.touchs->last, 100);
  // A pinch whose fingers land in different frames compares its first movement with the
  // previous pinch's last moving distance.
  w.Touches({{0, B}});
  w.Touches({{0, S}, {80, B}});
  EXPECT_EQ(x(), 1.0f);
  w.Touches({{0, M}, {90, M}});
  EXPECT_EQ(x(), 0.98f);
}

TEST(AutoScroll, RisesOneUnitEveryFixedStepAndResetsTheDepth) {
  engine::Engine e;
  engine::GameObject& balloon = e.scene().CreateObject("balloon");
  balloon.localPosition = {10, 20, 5};
  balloon.AddComponent<AutoScroll>().content = &balloon;
  e.Boot();
  for (int i = 0; i < 3; ++i) e.Frame(e.time.fixedDeltaTime);
  EXPECT_EQ(balloon.localPosition, (engine::Vec3{10, 23, 0}));
  for (int i = 0; i < 500; ++i) e.Frame(e.time.fixedDeltaTime);
  EXPECT_EQ(balloon.localPosition, (engine::Vec3{10, 523, 0})) << "no bound";
}

}  // namespace
