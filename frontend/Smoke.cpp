#include "frontend/Smoke.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Widgets.h"

namespace frontend {

engine::Vec2 Smoke::Source(const engine::GameObject& obj) {
  return Source(obj, engine::WorldRect(obj));
}

engine::Vec2 Smoke::Source(const engine::GameObject& obj, const engine::Rect& r) {
  if (engine::RectOf(obj)) return {(r.xMin + r.xMax) / 2, (r.yMin + r.yMax) / 2};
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

namespace {

std::uint32_t Byte(float v) {
  return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

Puffs::~Puffs() {
  for (Set& set : sets_)
    for (SDL_Texture* t : set.tex)
      if (t) SDL_DestroyTexture(t);
}

SDL_Texture* Puffs::Get(engine::Color color, float scale, int step, int& side) {
  const std::uint32_t r = Byte(color.r), g = Byte(color.g), b = Byte(color.b);
  const std::uint32_t key = (Byte(color.a) << 24) | (r << 16) | (g << 8) | b;
  Set* set = nullptr;
  for (Set& s : sets_)
    if (s.used >= 0 && s.color == key && s.scale == scale) set = &s;
  if (!set) {
    set = &*std::min_element(sets_.begin(), sets_.end(), [](const Set& a, const Set& c) { return a.used < c.used; });
    for (SDL_Texture*& t : set->tex)
      if (t) SDL_DestroyTexture(t), t = nullptr;
    set->side.fill(0);
    set->color = key;
    set->scale = scale;
  }
  set->used = ++uses_;
  step = std::clamp(step, 0, kSteps - 1);
  if (!set->tex[step]) {
    // A soft round puff, fading in at the chimney and out as it rises and grows.
    const float p = Phase(step);
    const float fade = Byte(color.a * (1 - p) * std::min(1.0f, p * 6.0f)) / 255.0f;
    const float diameter = 2 * Radius(p) * scale;
    const int n = std::max(1, int(std::lround(diameter)));
    if (fade <= 0 || n > 4096) return nullptr;
    px_.resize(std::size_t(n) * std::size_t(n));
    const float half = float(n) / 2;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float d = std::hypot(float(x) + 0.5f - half, float(y) + 0.5f - half) / half;
        const float a = d >= 1 ? 0 : (1 - d * d) * 0.9f;
        px_[std::size_t(y) * std::size_t(n) + std::size_t(x)] = (Byte(a * fade) << 24) | (r << 16) | (g << 8) | b;
      }
    SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, n, n);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, px_.data(), n * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    set->tex[step] = t;
    set->side[step] = n;
  }
  side = set->side[step];
  return set->tex[step];
}

}  // namespace frontend
