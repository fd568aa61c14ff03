#include "frontend/Smoke.h"

#include "engine/GameObject.h"
#include "engine/Widgets.h"

namespace frontend {

engine::Vec2 Smoke::Source(const engine::GameObject& obj) {
  const engine::Rect r = engine::WorldRect(obj);
  if (obj.GetComponent<engine::RectTransform>()) return {(r.xMin + r.xMax) / 2, (r.yMin + r.yMax) / 2};
  return {r.xMin + 0.77f * r.width(), r.yMin + 0.92f * r.height()};
}

SDL_FRect Smoke::Area(engine::Vec2 source, float scale, const Viewport& vp) {
  // A puff wanders 6 units to each side and drifts 14 to the right while it rises 70, and
  // grows to a radius of 22 units of the object; a pixel more all round for the rounding.
  const float radius = 22.0f * scale;
  const engine::Vec2 low = vp.ToPixel({source.x - 6.0f, source.y});
  const engine::Vec2 high = vp.ToPixel({source.x + 20.0f, source.y + 70.0f});
  return {low.x - radius - 2, high.y - radius - 2, high.x - low.x + 2 * radius + 4, low.y - high.y + 2 * radius + 4};
}

}  // namespace frontend
