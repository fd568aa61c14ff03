/*
 * Holds the zoom factor `x` and moves it by fixed steps, from a pinch or from the two bound calls.
 * Each accepted step rescales the content and has the scrolling maps under it clamped again.
 */
#include "services/Touchs.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "services/MapScroll.h"

namespace {

float Distance(engine::Vec2 a, engine::Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

Touchs::Touchs() {
  Bind("ZoomIn", &Touchs::ZoomIn);
  Bind("ZoomOut", &Touchs::ZoomOut);
}

void Touchs::Start() {
  Apply();
}

void Touchs::Update() {
  touchZoom();
}

void Touchs::Apply() {
  // Without content the factor can still step; it is kept in `x` but drawn nowhere.
  if (!content) return;
  content->localScale = {x, x, 0};
  // A map edge that came inside the canvas goes back to the canvas edge.
  for (std::size_t i = 0; i < content->childCount(); ++i)
    if (auto* scroll = content->GetChild(i)->GetComponent<MapScroll>()) scroll->Clamp();
}

void Touchs::ZoomIn() {
  // The range tests are made in double precision, the step in single precision.
  if (static_cast<double>(x) >= 0.51 && static_cast<double>(x) < 2.9) {
    // From 2.89 one step gives about 2.91, past the limit, so a further call does nothing.
    x = x + 0.02f;
    Apply();
  }
}

void Touchs::ZoomOut() {
  // The upper bound lies above ZoomIn's 2.9, so a factor of 2.91 can still step down.
  if (x < 3.0f && static_cast<double>(x) >= 0.53) {
    x = x - 0.02f;
    Apply();
  }
}

void Touchs::touchZoom() {
  const auto& touches = engine().input.touches;
  // A third finger pauses the pinch, with both distances kept.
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
  first = last;
}
