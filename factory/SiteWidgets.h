#pragma once

#include <string>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Widgets.h"

// Null-safe steps on a scene object's widgets, shared by the site and its panel: a missing
// object or widget is skipped.
namespace site_widgets {

template <class T>
T* Get(engine::GameObject* o) {
  return o ? o->GetComponent<T>() : nullptr;
}

inline void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

inline void SetSprite(engine::GameObject* o, const engine::Sprite* s) {
  if (auto* img = Get<engine::Image>(o)) img->sprite = s;
}

inline void SetText(engine::GameObject* o, std::string text) {
  if (auto* t = Get<engine::Text>(o)) t->text = std::move(text);
}

inline void SetSize(engine::GameObject* o, float w, float h) {
  if (auto* rt = Get<engine::RectTransform>(o)) rt->SetSize({w, h});
}

inline engine::Button* ClearButton(engine::GameObject* o) {
  auto* b = Get<engine::Button>(o);
  if (b) b->RemoveAllListeners();
  return b;
}

}  // namespace site_widgets
