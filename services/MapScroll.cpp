/*
 * Horizontal drag shifts the map's local position each frame, then the result is clamped to the
 * canvas.
 */
#include "services/MapScroll.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

void MapScroll::Update() {
  const engine::Vec2 moved = drag_.Step(engine().input, engine().scene(), gameObject());
  if (moved.x != 0) ScrollBy(moved.x);
}

// Under a parent scaled 2, dx 10 becomes 5; a parent that is itself a root counts as scale 1.
float MapScroll::ToLocal(float dx) const {
  const engine::GameObject* parent = gameObject().parent();
  const float ps = parent && parent->parent() ? parent->lossyScale().x : 1.0f;
  return ps != 0 ? dx / ps : dx;
}

void MapScroll::ScrollBy(float dx) {
  engine::Vec3 at = gameObject().localPosition;
  at.x += ToLocal(dx);
  gameObject().localPosition = at;
  Clamp();
}

void MapScroll::Clamp() {
  engine::GameObject& map = gameObject();
  const float half = engine::CanvasSize().x / 2;
  const engine::Rect r = engine::WorldRect(map);
  if (r.width() <= 2 * half) return;
  engine::Vec3 at = map.localPosition;
  // Only one of these tests can hold for a map wider than the canvas, so one measurement serves
  // both.
  if (r.xMin > -half) at.x -= ToLocal(r.xMin + half);
  if (r.xMax < half) at.x += ToLocal(half - r.xMax);
  map.localPosition = at;
}
