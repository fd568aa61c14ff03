#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"
#include "frontend/HitTest.h"
#include "frontend/InputMapper.h"
#include "frontend/Viewport.h"
#include "services/MapScroll.h"
#include "tests/frontend/FrontendTestUtil.h"

namespace {

using engine::TouchPhase;
using engine::Vec2;
using frontend::FitCanvas;
using frontend::HitTest;
using frontend::InputMapper;

TEST(ViewportTest, FitsTheCanvasAndMapsBothWays) {
  struct Case {
    int w, h;
    int x, y, vw, vh;
    float scale;
  };
  for (const Case& c : {Case{1280, 720, 0, 0, 1280, 720, 1}, Case{2560, 1440, 0, 0, 2560, 1440, 2},
                        Case{1280, 960, 0, 120, 1280, 720, 1}, Case{1920, 720, 320, 0, 1280, 720, 1},
                        Case{1024, 768, 0, 96, 1024, 576, 0.8f}}) {
    const auto v = FitCanvas(c.w, c.h, {1280, 720});
    EXPECT_EQ(v.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(v.y, c.y) << c.w << "x" << c.h;
    EXPECT_EQ(v.w, c.vw) << c.w << "x" << c.h;
    EXPECT_EQ(v.h, c.vh) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(v.scale, c.scale);
    // The canvas's corners and centre land on the viewport's, and come back.
    const Vec2 topLeft = v.ToPixel({-640, 360});
    EXPECT_NEAR(topLeft.x, c.x, 0.01);
    EXPECT_NEAR(topLeft.y, c.y, 0.01);
    const Vec2 back = v.ToCanvas(v.ToPixel({123, -45}));
    EXPECT_NEAR(back.x, 123, 0.01);
    EXPECT_NEAR(back.y, -45, 0.01);
  }
  // A degenerate window does not divide by zero.
  EXPECT_GT(FitCanvas(0, 0, {1280, 720}).scale, 0);
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::SetCanvasSize({1280, 720}); }
  engine::GameObject& ButtonAt(const std::string& name, engine::GameObject* parent, float x, float y, int* clicks) {
    auto& o = Box(e, name, parent, x, y, 100, 50);
    o.AddComponent<engine::Button>().AddListener([clicks] { ++*clicks; });
    return o;
  }
  void Frame() {
    in.BeginFrame(e, 1.0 / 60);
    e.Frame(1.0 / 60);
    last = e.input.touches;  // kept: the frame clears them at its end
  }
  // The touches of the next frame, as the scene will see them.
  std::vector<engine::Touch> Touches() {
    in.BeginFrame(e, 1.0 / 60);
    auto t = e.input.touches;
    e.Frame(1.0 / 60);
    return t;
  }
  engine::Engine e;
  InputMapper in;
  std::vector<engine::Touch> last;
};

TEST_F(InputTest, HitTestFindsTheTopMostActiveHandler) {
  int a = 0, b = 0, c = 0;
  auto& first = ButtonAt("first", nullptr, 0, 0, &a);
  auto& second = ButtonAt("second", nullptr, 20, 0, &b);
  EXPECT_EQ(HitTest(e.scene(), {10, 0}), &second) << "the later sibling is drawn on top";
  EXPECT_EQ(HitTest(e.scene(), {-40, 0}), &first);
  second.SetActive(false);
  EXPECT_EQ(HitTest(e.scene(), {10, 0}), &first) << "an inactive button takes nothing";
  second.SetActive(true);
  // A label inside a button passes the pointer on to the button.
  auto& label = Box(e, "label", &second, 0, 0, 80, 30);
  label.AddComponent<engine::Image>();
  EXPECT_EQ(HitTest(e.scene(), {20, 0}), &second);
  // A visible pop-up panel above both shields them; an invisible one does not.
  auto& popup = Box(e, "popup", nullptr, 0, 0, 400, 300);
  auto& img = popup.AddComponent<engine::Image>();
  EXPECT_EQ(HitTest(e.scene(), {20, 0}), nullptr);
  img.color.Edit([](engine::Color& c) { c.a = 0; });
  EXPECT_EQ(HitTest(e.scene(), {20, 0}), &second);
  // A button inside the panel is reachable.
  img.color.Edit([](engine::Color& c) { c.a = 1; });
  auto& ok = ButtonAt("ok", &popup, 0, -100, &c);
  EXPECT_EQ(HitTest(e.scene(), {0, -100}), &ok);
  EXPECT_EQ(HitTest(e.scene(), {600, 0}), nullptr);
}

TEST_F(InputTest, MouseClickPressesTheButtonUnderIt) {
  int clicks = 0;
  auto& b = ButtonAt("b", nullptr, 100, 100, &clicks);
  e.Boot();
  in.MouseDown({100, 100});
  Frame();
  EXPECT_TRUE(b.GetComponent<engine::Button>()->pressed);
  EXPECT_EQ(clicks, 0);
  in.MouseUp({105, 102});
  Frame();
  EXPECT_FALSE(b.GetComponent<engine::Button>()->pressed);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(e.events.currentSelectedGameObject.Resolve(), &b);
  // Released off the button: no click, but the button lets go.
  in.MouseDown({100, 100});
  in.MouseMove({400, 100});
  in.MouseUp({400, 100});
  Frame();
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b.GetComponent<engine::Button>()->pressed);
}

TEST_F(InputTest, MouseIsOneTouchWithPhases) {
  e.Boot();
  in.MouseDown({10, 20});
  auto t = Touches();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].fingerId, 0);
  EXPECT_EQ(t[0].phase, TouchPhase::Began);
  EXPECT_EQ(t[0].position, (Vec2{10, 20}));
  t = Touches();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::Stationary);
  in.MouseMove({15, 18});
  t = Touches();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::Moved);
  EXPECT_EQ(t[0].deltaPosition, (Vec2{5, -2}));
  in.MouseUp({15, 18});
  t = Touches();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(Touches().empty());
  // A click faster than a frame still shows as began, then ended.
  in.MouseDown({1, 1});
  in.MouseUp({1, 1});
  t = Touches();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::Began);
  t = Touches();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::Ended);
}

TEST_F(InputTest, RealTouchesAreSeparateFingers) {
  int clicks = 0;
  ButtonAt("b", nullptr, 0, 0, &clicks);
  e.Boot();
  in.FingerDown(7001, {0, 0});
  in.FingerDown(7002, {300, 0});
  auto t = Touches();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NE(t[0].fingerId, t[1].fingerId);
  in.FingerMove(7002, {320, 0});
  t = Touches();
  ASSERT_EQ(t.size(), 2u);
  in.FingerUp(7001, {0, 0});
  in.FingerUp(7002, {320, 0});
  t = Touches();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].phase, TouchPhase::Ended);
  EXPECT_EQ(t[1].phase, TouchPhase::Ended);
  EXPECT_EQ(clicks, 1) << "the first finger is the pointer";
}

TEST_F(InputTest, CtrlWheelIsATwoFingerPinch) {
  e.Boot();
  in.PinchWheel({0, 0}, 1);
  auto t = Touches();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].phase, TouchPhase::Began);
  EXPECT_EQ(t[1].phase, TouchPhase::Began);
  const float d0 = std::fabs(t[1].position.x - t[0].position.x);
  in.PinchWheel({0, 0}, 2);
  t = Touches();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].phase, TouchPhase::Moved);
  EXPECT_GT(std::fabs(t[1].position.x - t[0].position.x), d0) << "wheel up spreads the fingers (zoom in)";
  in.PinchWheel({0, 0}, -3);
  t = Touches();
  EXPECT_LT(std::fabs(t[1].position.x - t[0].position.x), d0 + 1);
  // Quiet for a while: both fingers lift.
  bool ended = false;
  for (int i = 0; i < 40 && !ended; ++i) {
    t = Touches();
    ended = t.size() == 2 && t[0].phase == TouchPhase::Ended && t[1].phase == TouchPhase::Ended;
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(Touches().empty());
}

TEST_F(InputTest, BackKeyReachesTheNextFrameOnce) {
  e.Boot();
  in.BackKey();
  in.BeginFrame(e, 1.0 / 60);
  EXPECT_TRUE(e.input.backKeyDown);
  e.Frame(1.0 / 60);
  in.BeginFrame(e, 1.0 / 60);
  EXPECT_FALSE(e.input.backKeyDown);
}

TEST_F(InputTest, DragOnTheTownMapScrollsItAndClicksNothing) {
  int clicks = 0;
  auto& map = Box(e, "TownMap", nullptr, 0, 0, 4000, 400);
  map.AddComponent<engine::Image>();
  map.AddComponent<MapScroll>();
  ButtonAt("Factory1_1", &map, 0, 0, &clicks);
  e.Boot();
  in.MouseDown({0, 0});
  Frame();
  in.MouseMove({-30, 0});
  in.MouseMove({-130, 5});
  Frame();
  EXPECT_FLOAT_EQ(map.localPosition->x, -130);
  EXPECT_FLOAT_EQ(map.localPosition->y, 0) << "sideways only";
  in.MouseUp({-130, 5});
  Frame();
  EXPECT_EQ(clicks, 0);
  // A small wobble is still a tap.
  in.MouseDown({-130, 0});
  in.MouseMove({-126, 2});
  in.MouseUp({-126, 2});
  Frame();
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(map.localPosition->x, -130);
  // The map stops where its edge meets the canvas's edge.
  // A drag quicker than a frame still moves it, in the frame after the press.
  in.MouseDown({0, 0});
  in.MouseMove({3000, 0});
  in.MouseUp({3000, 0});
  Frame();
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(engine::WorldRect(map).xMin, -640);
  // The wheel over the map is no drag and no scroll: it zooms, a pinch as Ctrl+wheel is.
  in.Wheel({0, 0}, 2);
  in.BeginFrame(e, 1.0 / 60);
  EXPECT_FLOAT_EQ(e.input.wheelSteps, 0);
  ASSERT_EQ(e.input.touches.size(), 2u);
  EXPECT_EQ(e.input.touches[0].phase, TouchPhase::Began);
  EXPECT_EQ(e.input.touches[1].phase, TouchPhase::Began);
  e.Frame(1.0 / 60);
  EXPECT_FLOAT_EQ(engine::WorldRect(map).xMin, -640);
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, ADragInAScrollViewScrollsItAndClicksNoCell) {
  int clicks = 0;
  auto& view = Box(e, "view", nullptr, 0, 0, 200, 100);
  view.AddComponent<engine::ScrollView>();
  auto& content = Box(e, "content", &view, 0, 0, 200, 100);
  for (int i = 0; i < 4; ++i) ButtonAt("cell", &content, 0, 25 - 50.f * float(i), &clicks);
  e.Boot();
  in.MouseDown({0, 20});
  Frame();
  in.MouseMove({0, 60});
  Frame();
  in.MouseMove({0, 120});
  Frame();
  in.MouseUp({0, 120});
  Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_FLOAT_EQ(content.localPosition->y, 100) << "the last of four rows at the bottom";
  // A plain click reaches the cell now under the mouse.
  in.MouseDown({0, -20});
  in.MouseUp({0, -20});
  Frame();
  Frame();
  EXPECT_EQ(clicks, 1);
  // A press just above the view, on the second cell scrolled out there, reaches nothing.
  in.MouseDown({0, 70});
  in.MouseUp({0, 70});
  Frame();
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, AButtonDestroyedWhileHeldIsLeftAlone) {
  int clicks = 0;
  auto& b = ButtonAt("b", nullptr, 0, 0, &clicks);
  e.Boot();
  in.MouseDown({0, 0});
  Frame();
  e.scene().Destroy(&b);
  Frame();
  in.MouseUp({0, 0});
  Frame();
  EXPECT_EQ(clicks, 0);
}

// A held button that steps once in each frame it is held, as the sell dialog's plus and
// minus do.
struct Stepper : engine::ComponentOf<Stepper>, engine::PointerHandler {
  static constexpr const char* kType = "Stepper";
  bool held = false;
  int steps = 0;
  void OnPointerDown() override { held = true; }
  void OnPointerUp() override { held = false; }
  void Update() override { steps += held ? 1 : 0; }
};

// A press and its release in one frame come as a press in that frame and a release in
// the next: a quick click on a held button steps once, a tap clicks, and what follows
// the release (a second click) is not lost but waits its turn.
TEST_F(InputTest, APressAndReleaseInOneFrameTakeTwoFrames) {
  int clicks = 0;
  auto& b = ButtonAt("b", nullptr, 0, 0, &clicks);
  auto& stepper = Box(e, "held", nullptr, 300, 0, 100, 50).AddComponent<Stepper>();
  e.Boot();
  in.MouseDown({300, 0});
  in.MouseUp({300, 0});
  Frame();
  EXPECT_EQ(stepper.steps, 1) << "the press had its frame";
  Frame();
  Frame();
  EXPECT_EQ(stepper.steps, 1) << "and the release came in the next";
  EXPECT_FALSE(stepper.held);

  // A held press steps from its first frame, once a frame.
  in.MouseDown({300, 0});
  for (int i = 0; i < 3; ++i) Frame();
  in.MouseUp({300, 0});
  Frame();
  EXPECT_EQ(stepper.steps, 4);

  // Two quick clicks in one frame: each is delivered, one frame apart per edge.
  for (int k = 0; k < 2; ++k) {
    in.MouseDown({0, 0});
    in.MouseUp({0, 0});
  }
  Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(b.GetComponent<engine::Button>()->pressed);
  Frame();
  EXPECT_EQ(clicks, 1);
  Frame();
  Frame();
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(b.GetComponent<engine::Button>()->pressed);
}

// Pop-ups that stand side by side among their parent's children are drawn and hit in
// the order they were last opened, whatever their child order; other children keep
// their places, and so do pop-ups that an ordinary child separates.
TEST_F(InputTest, ThePopUpOpenedLastIsHitFirst) {
  int a = 0, b = 0, c = 0;
  auto& first = ButtonAt("first", nullptr, 0, 0, &a);
  auto& second = ButtonAt("second", nullptr, 0, 0, &b);
  auto& cover = ButtonAt("cover", nullptr, 0, 0, &c);
  first.popup = second.popup = true;
  EXPECT_EQ(HitTest(e.scene(), {0, 0}), &cover) << "a later ordinary child stays above the pop-ups";
  cover.SetActive(false);
  EXPECT_EQ(HitTest(e.scene(), {0, 0}), &second);
  first.SetActive(false);
  first.SetActive(true);
  EXPECT_EQ(HitTest(e.scene(), {0, 0}), &first) << "opened again, it comes to the front";
  first.SetActive(true);
  EXPECT_EQ(HitTest(e.scene(), {0, 0}), &first) << "showing it again while shown changes nothing";
  second.SetActive(false);
  second.SetActive(true);
  EXPECT_EQ(HitTest(e.scene(), {0, 0}), &second);
  EXPECT_EQ(e.scene().root().GetChild(0), &first) << "the child order stays";
  cover.SetActive(true);
  EXPECT_EQ(HitTest(e.scene(), {0, 0}), &cover);
}

}  // namespace

namespace {
TEST_F(InputTest, AButtonFreedWhileHeldIsNotConfusedWithTheOneMadeInItsPlace) {
  int oldClicks = 0, newClicks = 0;
  auto& b = ButtonAt("b", nullptr, 0, 0, &oldClicks);
  e.Boot();
  in.MouseDown({0, 0});
  Frame();
  e.scene().Destroy(&b);
  Frame();
  // Same place, likely the same memory and the same table slot.
  auto& fresh = ButtonAt("b", nullptr, 0, 0, &newClicks);
  Frame();
  in.MouseUp({0, 0});
  Frame();
  EXPECT_EQ(oldClicks, 0);
  EXPECT_EQ(newClicks, 0);
  EXPECT_FALSE(fresh.GetComponent<engine::Button>()->pressed);
}
}  // namespace
