#pragma once

#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class GameObject;

// Canvas units a press may wander before it becomes a drag.
constexpr float kDragThreshold = 10.0f;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // canvas units
  Vec2 deltaPosition;  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

// This frame's touches and keys, filled by the window or the headless driver before
// the frame runs and cleared after it.
struct Input {
  std::vector<Touch> touches;
  bool backKeyDown = false;
  // Mouse wheel steps this frame (positive away from the user) and where the pointer was.
  float wheelSteps = 0;
  Vec2 wheelPosition;
  int touchCount() const { return static_cast<int>(touches.size()); }
  void EndFrame() {
    touches.clear();
    backKeyDown = false;
    wheelSteps = 0;
  }
};

// Pointer notifications and the widget last selected. The window's hit test or the
// driver's `tap` queue them; the frame delivers them before the per-frame steps.
class EventSystem {
 public:
  void QueuePointerDown(GameObject* obj) { queue_.push_back({Kind::Down, ObjectHandle(obj)}); }
  void QueuePointerUp(GameObject* obj) { queue_.push_back({Kind::Up, ObjectHandle(obj)}); }
  void QueueClick(GameObject* obj) { queue_.push_back({Kind::Click, ObjectHandle(obj)}); }
  // A tap: down, up and click.
  void QueueTap(GameObject* obj) {
    QueuePointerDown(obj);
    QueuePointerUp(obj);
    QueueClick(obj);
  }
  void Deliver();
  void Forget(const GameObject* obj);

  // Resolves to nothing once the selected object is freed.
  ObjectHandle currentSelectedGameObject;

 private:
  enum class Kind { Down, Up, Click };
  struct Event {
    Kind kind;
    ObjectHandle obj;
  };
  std::vector<Event> queue_;
  std::vector<Event> delivering_;  // swapped with queue_, so delivery allocates nothing
};

}  // namespace engine
