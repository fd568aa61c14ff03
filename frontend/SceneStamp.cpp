#include "frontend/SceneStamp.h"

#include "engine/GameObject.h"
#include "engine/Widgets.h"

namespace frontend {

bool StampOwn(const engine::GameObject& obj, Hasher& h, bool& animated) {
  bool draws = false;
  h.Add(&obj);
  h.Add(obj.localPosition);
  h.Add(obj.localScale);
  for (const auto& c : obj.components()) {
    const engine::Component* p = c.get();
    if (auto* rt = dynamic_cast<const engine::RectTransform*>(p)) {
      h.Add(rt->anchorMin), h.Add(rt->anchorMax), h.Add(rt->offsetMin), h.Add(rt->offsetMax), h.Add(rt->pivot);
    } else if (auto* img = dynamic_cast<const engine::Image*>(p)) {
      h.Add(img->enabled), h.Add(img->sprite), h.Add(img->color), h.Add(img->fillAmount);
    } else if (auto* t = dynamic_cast<const engine::Text*>(p)) {
      h.Add(t->enabled), h.Add(t->color), h.Add(t->fontSize), h.Add(t->bold), h.Add(t->align);
      h.Bytes(t->text.data(), t->text.size());
      h.Add(t->text.size());
    } else if (auto* b = dynamic_cast<const engine::Button*>(p)) {
      h.Add(b->interactable), h.Add(b->pressed);
    } else if (auto* s = dynamic_cast<const engine::Slider*>(p)) {
      h.Add(s->enabled), h.Add(s->maxValue()), h.Add(s->value());
    } else if (auto* e = dynamic_cast<const engine::ParticleEmitter*>(p)) {
      h.Add(e->emitting), h.Add(e->color);
      animated |= e->emitting;
    }
    draws |= dynamic_cast<const engine::Image*>(p) || dynamic_cast<const engine::Text*>(p) ||
             dynamic_cast<const engine::Button*>(p) || dynamic_cast<const engine::Slider*>(p);
  }
  return draws;
}

bool OutOfSight(const engine::GameObject& obj) {
  if (obj.childCount() != 0 || !obj.GetComponent<engine::RectTransform>()) return false;
  const engine::Rect r = engine::WorldRect(obj);
  const engine::Vec2 half{engine::CanvasSize().x / 2, engine::CanvasSize().y / 2};
  return r.xMax < -half.x || r.xMin > half.x || r.yMax < -half.y || r.yMin > half.y;
}

}  // namespace frontend
