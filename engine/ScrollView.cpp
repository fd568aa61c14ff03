#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/HitTest.h"

namespace engine {

namespace {
constexpr float kSlack = 1e-3f;
}

GameObject* ScrollView::content() const {
  return gameObject().GetChild(0);
}

Rect ScrollView::ContentBounds() const {
  const GameObject* c = content();
  if (!c) return WorldRect(gameObject());
  Rect b = WorldRect(*c);
  for (const auto& child : c->children()) {
    if (!child->activeSelf()) continue;
    const Rect r = WorldRect(*child);
    b = {std::min(b.xMin, r.xMin), std::min(b.yMin, r.yMin), std::max(b.xMax, r.xMax), std::max(b.yMax, r.yMax)};
  }
  return b;
}

void ScrollView::MoveContent(Vec2 d) {
  GameObject* c = content();
  if (!c || (d.x == 0 && d.y == 0)) return;
  // The content's position is in the view's frame, which may be scaled.
  const Vec3 s = gameObject().lossyScale();
  const Vec3 at = c->localPosition;
  c->localPosition = Vec3{at.x + (s.x != 0 ? d.x / s.x : d.x), at.y + (s.y != 0 ? d.y / s.y : d.y), at.z};
}

void ScrollView::Clamp() {
  if (!content()) return;
  const Rect v = WorldRect(gameObject());
  const Rect b = ContentBounds();
  Vec2 fix;
  // Top first: a content shorter than the view sits at its top.
  if (b.yMin > v.yMin) fix.y = v.yMin - b.yMin;
  if (b.yMax + fix.y < v.yMax) fix.y = v.yMax - b.yMax;
  if (b.xMax < v.xMax) fix.x = v.xMax - b.xMax;
  if (b.xMin + fix.x > v.xMin) fix.x = v.xMin - b.xMin;
  // A locked axis keeps where the scene put it; rounding noise moves nothing.
  if (!horizontal || std::fabs(fix.x) < kSlack) fix.x = 0;
  if (!vertical || std::fabs(fix.y) < kSlack) fix.y = 0;
  MoveContent(fix);
}

void ScrollView::ScrollBy(Vec2 delta) {
  if (!vertical) delta.y = 0;
  if (!horizontal) delta.x = 0;
  MoveContent(delta);
  Clamp();
}

void ScrollView::Update() {
  Input& in = engine().input;
  Vec2 d = drag_.Step(in, engine().scene(), gameObject());
  if (in.wheelSteps != 0 && DragSurfaceAt(engine().scene(), in.wheelPosition) == &gameObject()) {
    // Wheel away from the user shows what lies above (or, sideways only, to the left).
    if (vertical)
      d.y -= in.wheelSteps * wheelStep;
    else
      d.x += in.wheelSteps * wheelStep;
  }
  if (d.x != 0 || d.y != 0) ScrollBy(d);
}

}  // namespace engine
