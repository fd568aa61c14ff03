/*
 * Feeds one object's address, local placement and the state of its components into the caller's
 * hasher, in component order. Children are not visited, so covering a subtree takes a call per
 * object. `animated` is only ever raised here, so one flag can gather a whole walk if it starts
 * out false.
 */
#include "frontend/SceneStamp.h"

#include "engine/GameObject.h"

namespace frontend {

bool StampOwn(const engine::GameObject& obj, Hasher& h, bool& animated) {
  using Kind = engine::Component::Kind;
  bool draws = false;
  // The address tells apart two objects with equal values; it also makes stamps comparable only
  // within one run.
  h.Add(&obj);
  h.Add(obj.localPosition);
  h.Add(obj.localScale);
  for (const auto& c : obj.components()) {
    const engine::Component* p = c.get();
    switch (p->kind()) {
      case Kind::RectTransform: {
        auto* rt = static_cast<const engine::RectTransform*>(p);
        h.Add(rt->anchorMin), h.Add(rt->anchorMax), h.Add(rt->offsetMin), h.Add(rt->offsetMax), h.Add(rt->pivot);
        break;
      }
      case Kind::Image: {
        auto* img = static_cast<const engine::Image*>(p);
        h.Add(img->enabled), h.Add(img->sprite), h.Add(img->color), h.Add(img->fillAmount);
        // Set even when `enabled` is false: the result reports which components are present, while
        // the hash carries the switch.
        draws = true;
        break;
      }
      case Kind::Text: {
        auto* t = static_cast<const engine::Text*>(p);
        h.Add(t->enabled), h.Add(t->color), h.Add(t->fontSize), h.Add(t->bold), h.Add(t->align);
        h.Bytes(t->text->data(), t->text->size());
        // The length closes the variable run of bytes; an empty text still adds its 0.
        h.Add(t->text->size());
        draws = true;
        break;
      }
      case Kind::Button: {
        auto* b = static_cast<const engine::Button*>(p);
        h.Add(b->interactable), h.Add(b->pressed);
        draws = true;
        break;
      }
      case Kind::Slider: {
        auto* s = static_cast<const engine::Slider*>(p);
        h.Add(s->enabled), h.Add(s->maxValue()), h.Add(s->value());
        draws = true;
        break;
      }
      case Kind::ParticleEmitter: {
        auto* e = static_cast<const engine::ParticleEmitter*>(p);
        h.Add(e->emitting), h.Add(e->color);
        // An emitter leaves `draws` alone, so an object with nothing else returns false yet may
        // raise `animated`.
        animated |= e->emitting;
        break;
      }
      case Kind::DrawBounds: {
        // Whether its subtree is drawn at all.
        auto* b = static_cast<const engine::DrawBounds*>(p);
        h.Add(b->bounds->xMin), h.Add(b->bounds->yMin), h.Add(b->bounds->xMax), h.Add(b->bounds->yMax);
        break;
      }
      case Kind::ScrollView:
      case Kind::Other:
        break;
    }
  }
  return draws;
}

}  // namespace frontend
