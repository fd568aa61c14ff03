/*
 * Finds what lies under a canvas point by walking the active objects in draw order, where the last
 * match is the one on top. HitTest and DragSurfaceAt climb from that match to the nearest parent
 * that takes the press or drag. The clip functions climb too, narrowing the visible rectangle at
 * each enabled scroll view. The root, which has no parent, never counts as a hit or a clip.
 */
#include "engine/HitTest.h"

#include <algorithm>

#include "engine/DrawOrder.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"

namespace engine {

namespace {

bool IsHandler(const GameObject& o) {
  if (auto* b = o.GetComponent<Button>(); b && b->enabled) return true;
  for (auto& c : o.components())
    if (dynamic_cast<PointerHandler*>(c.get()) && c->enabled) return true;
  return false;
}

bool IsClip(const GameObject& o) {
  const auto* v = o.GetComponent<ScrollView>();
  return v && v->enabled;
}

bool CatchesPointer(const GameObject& o) {
  if (IsHandler(o) || IsClip(o)) return true;
  const auto* img = o.GetComponent<Image>();
  return img && img->enabled && img->color->a > 0.01f;
}

// Children come after their parent and overwrite `top`, so a child wins over its parent and a
// later-drawn sibling over an earlier one.
void Walk(GameObject& o, Vec2 p, GameObject*& top) {
  if (!o.activeSelf()) return;
  const bool clip = o.parent() && IsClip(o);
  if (o.parent() && CatchesPointer(o) && WorldRect(o).Contains(p)) top = &o;
  // Nothing inside a scroll view is reached outside its rectangle.
  if (clip && !WorldRect(o).Contains(p)) return;
  ForEachInDrawOrder(o, [&](GameObject& child) { Walk(child, p, top); });
}

// Rectangles that do not meet give a negative size: 0..10 and 20..30 give 20..10. ClippedAway
// relies on this.
Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.xMin, b.xMin), std::max(a.yMin, b.yMin), std::min(a.xMax, b.xMax), std::min(a.yMax, b.yMax)};
}

}  // namespace

GameObject* TopMostUnder(const Scene& scene, Vec2 canvasPoint) {
  GameObject* top = nullptr;
  Walk(scene.root(), canvasPoint, top);
  return top;
}

GameObject* HitTest(const Scene& scene, Vec2 canvasPoint) {
  for (GameObject* o = TopMostUnder(scene, canvasPoint); o && o->parent(); o = o->parent())
    if (IsHandler(*o)) return o;
  return nullptr;
}

GameObject* SelfOrParentNamed(GameObject* obj, const char* name) {
  for (; obj; obj = obj->parent())
    if (obj->name == name) return obj;
  return nullptr;
}

GameObject* DragSurfaceAt(const Scene& scene, Vec2 canvasPoint) {
  for (GameObject* o = TopMostUnder(scene, canvasPoint); o && o->parent(); o = o->parent())
    for (auto& c : o->components())
      if (dynamic_cast<DragSurface*>(c.get()) && c->enabled) return o;
  return nullptr;
}

// Starts at the parent, so a scroll view is not clipped by its own rectangle.
std::optional<Rect> ClipRect(const GameObject& obj) {
  std::optional<Rect> clip;
  for (const GameObject* o = obj.parent(); o && o->parent(); o = o->parent())
    if (IsClip(*o)) clip = clip ? Intersect(*clip, WorldRect(*o)) : WorldRect(*o);
  return clip;
}

bool ClippedAway(const GameObject& obj) {
  const std::optional<Rect> clip = ClipRect(obj);
  if (!clip) return false;
  const Rect r = WorldRect(obj);
  const Rect seen = Intersect(*clip, r);
  // Something with an area must show some of it; a point or a line (a holder of other
  // parts) must lie within the visible part, edges included.
  if (r.width() > 0 && r.height() > 0) return !(seen.width() > 0 && seen.height() > 0);
  // With a clip of 0..10, a zero-width object at 10 gives 10..10 and is seen; at 12 it gives
  // 12..10 and is clipped away.
  return !(seen.width() >= 0 && seen.height() >= 0);
}

}  // namespace engine
