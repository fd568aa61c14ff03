#include "town/Coin.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Widgets.h"

engine::Vec3 Coin::TargetFor(engine::Vec3 canvasLocal) {
  return {2.0f * canvasLocal.x - 40.0f, 2.0f * canvasLocal.y - 40.0f, 0.0f};
}

void Coin::Start() {
  // Our canvas is centred on the world's origin, so the canvas centre in screen units
  // is half the canvas size plus the canvas object's own offset; the target is then
  // brought back into world units.
  engine::Vec3 canvasLocal{};
  if (const engine::GameObject* canvas = gameObject().scene().Find("MainCanvas")) canvasLocal = canvas->localPosition;
  const engine::Vec2 half{engine::CanvasSize().x / 2, engine::CanvasSize().y / 2};
  const engine::Vec3 screen = TargetFor({canvasLocal.x + half.x, canvasLocal.y + half.y, 0});
  target = {screen.x - half.x, screen.y - half.y, 0};
  gameObject().localScale = {0.5f, 0.5f, 0};
  gameObject().localPosition = {0, 0, 0};
  num = {1, 1, 0};
}

void Coin::Update() {
  const float t = std::clamp(speed * static_cast<float>(engine().time.deltaTime), 0.0f, 1.0f);
  const engine::Vec3 p = gameObject().position();
  const engine::Vec3 next{p.x + (target.x - p.x) * t, p.y + (target.y - p.y) * t, p.z + (target.z - p.z) * t};
  gameObject().SetPosition(next);
  sum = target - gameObject().position();
  if (sum.x < 1 && sum.y < 1) gameObject().scene().Destroy(&gameObject());
}
