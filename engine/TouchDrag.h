#pragma once

#include "engine/Math.h"

namespace engine {

class GameObject;
class Scene;
struct Input;

// Follows the one touch (the mouse is a touch too) that began on a drag surface and
// reports how far it moves, once it has wandered further than kDragThreshold from where
// it began. A second touch (a pinch) ends the drag. Frames without touches change
// nothing, so a headless run may leave frames between a touch's phases.
class TouchDrag {
 public:
  // This frame's movement in canvas units; zero while there is no drag. `surface` is the
  // object whose drag-surface component asks.
  Vec2 Step(const Input& input, const Scene& scene, const GameObject& surface);
  bool dragging() const { return dragging_; }
  void Reset();

 private:
  int finger_ = -1;
  Vec2 start_, last_;
  bool dragging_ = false;
};

}  // namespace engine
