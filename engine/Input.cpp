#include "engine/Input.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Widgets.h"

namespace engine {

void EventSystem::Deliver() {
  delivering_.clear();
  delivering_.swap(queue_);
  // Events queued while delivering (a listener that taps) wait for the next frame.
  for (const Event& e : delivering_) {
    // Freed since it was queued, or on its way out at the end of this frame.
    GameObject* obj = e.obj.Resolve();
    if (!obj || obj->destroyed()) continue;
    Button* button = obj->GetComponent<Button>();
    switch (e.kind) {
      case Kind::Down:
        if (!obj->activeInHierarchy()) break;
        if (button && button->interactable) {
          currentSelectedGameObject = ObjectHandle(obj);
          button->pressed = true;
        }
        for (auto& c : obj->components())
          if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->enabled) h->OnPointerDown();
        break;
      case Kind::Up:
        if (button) button->pressed = false;
        for (auto& c : obj->components())
          if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->enabled) h->OnPointerUp();
        break;
      case Kind::Click:
        if (obj->activeInHierarchy() && button && button->interactable && button->enabled) button->Click();
        break;
    }
  }
}

void EventSystem::Forget(const GameObject* obj) {
  if (currentSelectedGameObject.Resolve() == obj) currentSelectedGameObject = ObjectHandle();
  std::erase_if(queue_, [obj](const Event& e) { return e.obj.Resolve() == obj; });
}

}  // namespace engine
