#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/HitTest.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"

namespace {

using engine::GameObject;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

// A list of five 100 x 60 rows in a view 100 units wide and 120 high, centred on the
// canvas: its content is 300 high, so it scrolls by at most 180.
class ScrollViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetCanvasSize({1280, 720});
    view = &Node("view", nullptr, {0, 0}, {100, 120});
    scroll = &view->AddComponent<engine::ScrollView>();
    content = &Node("content", view, {0, 0}, {100, 120});
    for (int i = 0; i < 5; ++i) {
      GameObject& row = Node("row" + std::to_string(i), content, {0, 30 - 60.f * float(i)}, {100, 60});
      row.AddComponent<engine::Button>().AddListener([this, i] { clicked = i; });
    }
    e.Boot();
  }
  GameObject& Node(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size) {
    GameObject& o = e.scene().CreateObject(name, parent);
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.SetSize(size);
    rt.SetAnchoredPosition(centre);
    return o;
  }
  GameObject& Row(int i) { return *content->GetChild(std::size_t(i)); }
  // One frame with these touches (finger 0 first).
  void Frame(std::initializer_list<std::pair<Vec2, TouchPhase>> touches) {
    int id = 0;
    for (auto& [p, phase] : touches) e.input.touches.push_back(Touch{id++, p, {}, phase});
    e.Frame(1.0 / 60);
  }
  // A drag of one finger from `from` by `by`, in three moves, and its release.
  void Drag(Vec2 from, Vec2 by) {
    Frame({{from, TouchPhase::Began}});
    for (int k = 1; k <= 3; ++k)
      Frame({{{from.x + by.x * float(k) / 3, from.y + by.y * float(k) / 3}, TouchPhase::Moved}});
    Frame({{{from.x + by.x, from.y + by.y}, TouchPhase::Ended}});
  }
  float Scrolled() const { return content->localPosition->y; }

  engine::Engine e;
  GameObject* view = nullptr;
  GameObject* content = nullptr;
  engine::ScrollView* scroll = nullptr;
  int clicked = -1;
};

TEST_F(ScrollViewTest, DragMovesTheContentWithinItsExtent) {
  struct Case {
    float start;  // content position before the drag
    Vec2 by;
    float expect;
    const char* what;
  };
  for (const Case& c : {Case{0, {0, 90}, 90, "up by the finger's movement (the threshold is passed at once)"},
                        Case{0, {0, 400}, 180, "stops when the last row is in view"},
                        Case{90, {0, -400}, 0, "stops when the first row is back at the top"},
                        Case{0, {0, -50}, 0, "never above the top"}, Case{0, {0, 8}, 0, "a small wobble is no drag"},
                        Case{0, {70, 0}, 0, "a vertical list does not move sideways"}}) {
    content->localPosition = {0, c.start, 0};
    Drag({0, 0}, c.by);
    EXPECT_FLOAT_EQ(Scrolled(), c.expect) << c.what;
    EXPECT_FLOAT_EQ(content->localPosition->x, 0) << c.what;
  }
}

TEST_F(ScrollViewTest, OnlyAOneFingerTouchThatBeginsOnTheViewDrags) {
  // Began outside the view.
  Drag({0, 200}, {0, -150});
  EXPECT_FLOAT_EQ(Scrolled(), 0);
  // A pop-up over the view shields it.
  GameObject& popup = Node("popup", nullptr, {0, 0}, {300, 300});
  popup.AddComponent<engine::Image>();
  Drag({0, 0}, {0, 90});
  EXPECT_FLOAT_EQ(Scrolled(), 0);
  popup.SetActive(false);
  // A second finger (a pinch) ends the drag.
  Frame({{{0, 0}, TouchPhase::Began}});
  Frame({{{0, 30}, TouchPhase::Moved}});
  EXPECT_FLOAT_EQ(Scrolled(), 30);
  Frame({{{0, 60}, TouchPhase::Moved}, {{50, 0}, TouchPhase::Began}});
  Frame({{{0, 90}, TouchPhase::Moved}});
  EXPECT_FLOAT_EQ(Scrolled(), 30);
  // Frames without touches (a script's pauses) keep the drag.
  Frame({{{0, 0}, TouchPhase::Began}});
  e.Frame(1.0 / 60);
  Frame({{{0, 40}, TouchPhase::Moved}});
  e.Frame(1.0 / 60);
  Frame({{{0, 60}, TouchPhase::Ended}});
  EXPECT_FLOAT_EQ(Scrolled(), 90);
}

TEST_F(ScrollViewTest, WheelOverTheViewScrolls) {
  e.input.wheelSteps = -2;  // towards the user: further down the list
  e.input.wheelPosition = {10, 10};
  e.Frame(1.0 / 60);
  EXPECT_FLOAT_EQ(Scrolled(), 2 * scroll->wheelStep);
  e.input.wheelSteps = -5;
  e.Frame(1.0 / 60);
  EXPECT_FLOAT_EQ(Scrolled(), 180);
  e.input.wheelSteps = 1;
  e.input.wheelPosition = {300, 0};  // beside the view
  e.Frame(1.0 / 60);
  EXPECT_FLOAT_EQ(Scrolled(), 180);
  e.Frame(1.0 / 60);
  EXPECT_FLOAT_EQ(Scrolled(), 180) << "the wheel is cleared after its frame";
}

TEST_F(ScrollViewTest, ShortContentStaysAtTheTopAndNestedViewsTakeTheirOwnDrags) {
  // Only two rows left: the content fits and does not move.
  for (int i = 2; i < 5; ++i) Row(i).SetActive(false);
  Drag({0, 0}, {0, 100});
  EXPECT_FLOAT_EQ(Scrolled(), 0);
  for (int i = 2; i < 5; ++i) Row(i).SetActive(true);
  // A sideways view inside row 0 takes the drags that begin on it; the list keeps still.
  GameObject& inner = Node("inner", &Row(0), {0, 0}, {100, 60});
  auto& innerView = inner.AddComponent<engine::ScrollView>();
  innerView.vertical = false;
  innerView.horizontal = true;
  GameObject& strip = Node("strip", &inner, {100, 0}, {300, 60});
  e.Frame(1.0 / 60);
  Drag({0, 30}, {-150, 0});
  EXPECT_FLOAT_EQ(strip.localPosition->x, -150);
  EXPECT_FLOAT_EQ(Scrolled(), 0);
}

TEST_F(ScrollViewTest, WhatIsScrolledOutOfTheViewCannotBePressed) {
  // Row 2 lies below the view's bottom edge (-60): a press there reaches nothing inside.
  EXPECT_EQ(engine::HitTest(e.scene(), {0, -90}), nullptr);
  EXPECT_EQ(engine::HitTest(e.scene(), {0, -10}), &Row(1));
  EXPECT_TRUE(engine::ClippedAway(Row(3)));
  EXPECT_FALSE(engine::ClippedAway(Row(1)));
  EXPECT_FALSE(engine::ClippedAway(*view)) << "the view itself is not clipped";
  // A part without an area counts as seen where it lies inside the view.
  EXPECT_FALSE(engine::ClippedAway(Node("holder", &Row(1), {0, 0}, {0, 0})));
  EXPECT_TRUE(engine::ClippedAway(Node("holder", &Row(3), {0, 0}, {0, 0})));
  scroll->ScrollBy({0, 120});
  EXPECT_EQ(engine::HitTest(e.scene(), {0, -10}), &Row(3));
  EXPECT_TRUE(engine::ClippedAway(Row(0)));
  // Nested views: the visible part is the intersection of both rectangles.
  GameObject& inner = Node("inner", &Row(3), {40, 0}, {100, 60});
  inner.AddComponent<engine::ScrollView>();
  GameObject& innerContent = Node("innerContent", &inner, {0, 0}, {100, 60});
  const auto clip = engine::ClipRect(innerContent);
  ASSERT_TRUE(clip.has_value());
  EXPECT_FLOAT_EQ(clip->xMin, -10);
  EXPECT_FLOAT_EQ(clip->xMax, 50);
  EXPECT_FLOAT_EQ(clip->yMin, -60);
  EXPECT_FLOAT_EQ(clip->yMax, 0);
  innerContent.AddComponent<engine::Button>();
  EXPECT_EQ(engine::HitTest(e.scene(), {70, -30}), nullptr) << "outside the outer view";
  EXPECT_EQ(engine::HitTest(e.scene(), {20, -30}), &innerContent);
}

}  // namespace
