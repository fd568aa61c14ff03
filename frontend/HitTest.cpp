/*
 * Finds what a canvas point hits by walking the scene in drawing order, then climbs from there to
 * the nearest object that handles the pointer.
 */
#include "frontend/HitTest.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"
#include "frontend/DrawOrder.h"

namespace frontend {

namespace {

bool IsHandler(const engine::GameObject& o) {
  if (auto* b = o.GetComponent<engine::Button>(); b && b->enabled) return true;
  for (auto& c : o.components())
    if (dynamic_cast<engine::PointerHandler*>(c.get()) && c->enabled) return true;
  return false;
}

bool CatchesPointer(const engine::GameObject& o) {
  if (IsHandler(o)) return true;
  const auto* img = o.GetComponent<engine::Image>();
  // An image faded to an alpha of 0.01 or less lets the pointer through.
  return img && img->enabled && img->color.a > 0.01f;
}

void Walk(engine::GameObject& o, engine::Vec2 p, engine::GameObject*& top) {
  if (!o.activeSelf()) return;
  // A later match overwrites an earlier one, so a child beats its parent, even where it sticks out
  // of the parent's rectangle.
  if (o.parent() && CatchesPointer(o) && engine::WorldRect(o).Contains(p)) top = &o;
  ForEachInDrawOrder(o, [&](engine::GameObject& child) { Walk(child, p, top); });
}

}  // namespace

engine::GameObject* TopMostUnder(const engine::Scene& scene, engine::Vec2 canvasPoint) {
  engine::GameObject* top = nullptr;
  Walk(scene.root(), canvasPoint, top);
  return top;
}

engine::GameObject* HitTest(const engine::Scene& scene, engine::Vec2 canvasPoint) {
  // Only the topmost object and its ancestors below the root are tried, so a plain image covering
  // a button in another branch blocks it.
  for (engine::GameObject* o = TopMostUnder(scene, canvasPoint); o && o->parent(); o = o->parent())
    if (IsHandler(*o)) return o;
  return nullptr;
}

engine::GameObject* SelfOrParentNamed(engine::GameObject* obj, const char* name) {
  for (; obj; obj = obj->parent())
    if (obj->name == name) return obj;
  return nullptr;
}

}  // namespace frontend
