/*
 * Turns changes in the distance between two fingers into fixed zoom steps. Update polls the
 * touches each frame, and a step that passes its range test goes straight through Apply to the
 * content's scale.
 */
#include "services/MapZoom.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "engine/Wires.h"
#include "services/MapScroll.h"

namespace {

float Distance(engine::Vec2 a, engine::Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

MapZoom::MapZoom() {
  Bind("ZoomIn", &MapZoom::ZoomIn);
  Bind("ZoomOut", &MapZoom::ZoomOut);
}

void MapZoom::Wires(engine::WireCheck& check) const {
  check("content", content);
}

void MapZoom::Start() {
  Apply();
}

void MapZoom::Update() {
  touchZoom();
}

void MapZoom::Apply() {
  // The scale is set before the loop because Clamp measures the map as drawn; only direct children
  // are searched.
  content->localScale = {zoom, zoom, 0};
  // A map edge that came inside the canvas goes back to the canvas edge.
  for (std::size_t i = 0; i < content->childCount(); ++i)
    if (auto* scroll = content->GetChild(i)->GetComponent<MapScroll>()) scroll->Clamp();
}

void MapZoom::ZoomIn() {
  // The range tests are made in double precision, the step in single precision.
  if (static_cast<double>(zoom) >= 0.51 && static_cast<double>(zoom) < 2.9) {
    zoom = zoom + 0.02f;
    Apply();
  }
}

void MapZoom::ZoomOut() {
  // Near the low end 0.54 steps to about 0.52, which fails this test, so zooming out stops there.
  if (zoom < 3.0f && static_cast<double>(zoom) >= 0.53) {
    zoom = zoom - 0.02f;
    Apply();
  }
}

void MapZoom::touchZoom() {
  const auto& touches = engine().input.touches;
  if (touches.size() != 2) return;
  const engine::Touch& t0 = touches[0];
  const engine::Touch& t1 = touches[1];
  using engine::TouchPhase;
  if (t0.phase == TouchPhase::Began && t1.phase == TouchPhase::Began) first = Distance(t0.position, t1.position);
  if (t0.phase == TouchPhase::Moved && t1.phase == TouchPhase::Moved) last = Distance(t0.position, t1.position);
  if (first < last)
    ZoomIn();
  else if (first > last)
    ZoomOut();
  // Distances of 100, then 110, give one step in, however wide the gap. Equal values here keep a
  // later frame in which just one finger moves from stepping again.
  first = last;
}
