/*
 * Follows one finger by its id from a touch that begins on the asking surface until it ends, is
 * canceled or gains company.
 */
#include "engine/TouchDrag.h"

#include <cmath>

#include "engine/HitTest.h"
#include "engine/Input.h"

namespace engine {

void TouchDrag::Reset() {
  finger_ = -1;
  dragging_ = false;
}

Vec2 TouchDrag::Step(const Input& input, const Scene& scene, const GameObject& surface) {
  if (input.touches.empty()) return {};
  if (input.touches.size() > 1) {
    Reset();
    return {};
  }
  const Touch& t = input.touches.front();
  if (t.phase == TouchPhase::Began) {
    Reset();
    if (DragSurfaceAt(scene, t.position) == &surface) {
      finger_ = t.fingerId;
      start_ = last_ = t.position;
    }
    return {};
  }
  if (t.fingerId != finger_) return {};
  // Measured from start_, while last_ below advances even under the threshold, so the first
  // reported move covers one frame, not the whole distance.
  if (!dragging_ && std::hypot(t.position.x - start_.x, t.position.y - start_.y) > kDragThreshold) dragging_ = true;
  Vec2 moved;
  if (dragging_) moved = {t.position.x - last_.x, t.position.y - last_.y};
  last_ = t.position;
  if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) Reset();
  return moved;
}

}  // namespace engine
