#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/TouchDrag.h"
#include "engine/Widgets.h"

namespace engine {

// A rectangle that shows part of a longer list and scrolls it by drag and wheel.
//
// How to use it: an object with a RectTransform (the visible rectangle) gets this
// component; the object's child 0 is the content, which the view moves. Put the list's
// items under the content, laid out from its top-left corner. The content's extent is
// its own rectangle together with the rectangles of its active children, so items may
// run past the content's bottom edge (a grid taller than its panel); the view scrolls
// until the last of them is in view and no further, and pins a content shorter than the
// view to its top (narrower: to its left).
//
// Everything under the view is drawn and pressed only inside the view's rectangle;
// nested views intersect their rectangles. An item of the content is drawn only where
// its own rectangle meets the view: keep an item's parts inside it.
//
// Scrolling: a touch (or the mouse) that begins on the view, with nothing in front of
// it there, and moves further than kDragThreshold drags the content along; the window
// then clicks nothing on release. The wheel over the view scrolls `wheelStep` canvas
// units a step. `vertical` and `horizontal` choose the axes that move.
class ScrollView : public ComponentOf<ScrollView>, public DragSurface {
 public:
  static constexpr const char* kType = "ScrollView";
  static constexpr Kind kKind = Kind::ScrollView;

  bool vertical = true;
  bool horizontal = false;
  float wheelStep = 48;

  // Child 0 of the view, or nullptr.
  GameObject* content() const;
  // Moves the content by `delta` canvas units (y up) along the enabled axes, then
  // keeps it within its extent.
  void ScrollBy(Vec2 delta);
  // Brings the content back within its extent (after items were added or removed).
  void Clamp();
  // The content's extent on the canvas.
  Rect ContentBounds() const;

  void Update() override;

 private:
  void MoveContent(Vec2 canvasDelta);
  TouchDrag drag_;
};

}  // namespace engine
