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

// A puff at `step`: its fade and its side in pixels; false when it shows nothing.
bool Shape(engine::Color color, float scale, int step, float& fade, int& side) {
  const float p = Puffs::Phase(step);
  fade = float(Byte(color.a * (1 - p) * std::min(1.0f, p * 6.0f))) / 255.0f;
  side = std::max(1, int(std::lround(2 * Puffs::Radius(p) * scale)));
  return fade > 0 && side <= 4096;
}

// The alpha that lets `clear` of what lies under through.
std::uint32_t Alpha(float clear) {
  return Byte(1 - clear);
}

std::uint32_t Rgb(engine::Color color) {
  return (Byte(color.r) << 16) | (Byte(color.g) << 8) | Byte(color.b);
}

}  // namespace

Puffs::~Puffs() {
  if (scratch_) SDL_DestroyTexture(scratch_);
  for (Set& set : sets_)
    for (SDL_Texture* t : set.plume)
      if (t) SDL_DestroyTexture(t);
}

void Puffs::Drop() {
  // The puffs' alphas and the buffers stay: making a look again allocates nothing of ours.
  for (Set& set : sets_) {
    for (SDL_Texture*& t : set.plume)
      if (t) SDL_DestroyTexture(t), t = nullptr;
    set.box.fill({0, 0, 0, 0});
    set.made.fill(false);
    set.asked = 0;
  }
  Lean(lean_);
}

void Puffs::Lean(bool lean) {
  lean_ = lean;
  if (scratch_) SDL_DestroyTexture(scratch_), scratch_ = nullptr;
}

std::size_t Puffs::bytes() const {
  std::size_t n = (px_.capacity() + puff_.capacity()) * 4 + clear_.capacity() * sizeof(float);
  if (scratch_) n += std::size_t(scratchBox_.w) * std::size_t(scratchBox_.h) * 4;
  for (const Set& set : sets_) {
    for (int f = 0; f < kSteps; ++f)
      if (set.plume[std::size_t(f)])
        n += std::size_t(set.box[std::size_t(f)].w) * std::size_t(set.box[std::size_t(f)].h) * 4;
    for (const std::vector<std::uint8_t>& a : set.alpha) n += a.capacity();
  }
  return n;
}

int Puffs::FirstStep(double seconds, double offset) {
  double phase = seconds / Smoke::kRise + offset;
  phase -= std::floor(phase);
  return std::clamp(int(phase * kSteps), 0, kSteps - 1);
}

SDL_Point Puffs::Corner(int step, int k, float scale, float unit) {
  const float p = Phase(step);
  const float radius = Radius(p) * scale;
  const float x = (std::sin(p * 6.0f + float(k)) * 6.0f + p * 14.0f) * unit - radius;
  const float y = -(p * 70.0f) * unit - radius;
  return {int(std::lround(x)), int(std::lround(y))};
}

bool Puffs::Paint(engine::Color color, float scale, int step, std::vector<std::uint32_t>& px, int& side) {
  // A soft round puff, fading in at the chimney and out as it rises and grows.
  float fade = 0;
  if (!Shape(color, scale, step, fade, side)) return false;
  const int n = side;
  const std::uint32_t rgb = Rgb(color);
  px.resize(std::size_t(n) * std::size_t(n));
  const float half = float(n) / 2;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float d = std::hypot(float(x) + 0.5f - half, float(y) + 0.5f - half) / half;
      const float a = d >= 1 ? 0 : (1 - d * d) * 0.9f;
      px[std::size_t(y) * std::size_t(n) + std::size_t(x)] = (Byte(a * fade) << 24) | rgb;
    }
  return true;
}

SDL_Texture* Puffs::Plume(engine::Color color, float scale, float unit, int first, SDL_Rect& box) {
  const std::uint32_t key = (Byte(color.a) << 24) | Rgb(color);
  Set* set = nullptr;
  for (Set& s : sets_)
    if (s.used >= 0 && s.color == key && s.scale == scale && s.unit == unit) set = &s;
  bool all = false;
  if (!set) {
    // A new size while the last one made is still young: sizes passed while zooming
    // make only the looks they show.
    all = !newest_ || newest_->asked >= kSteps;
    set = &*std::min_element(sets_.begin(), sets_.end(), [](const Set& a, const Set& c) { return a.used < c.used; });
    for (SDL_Texture*& t : set->plume)
      if (t) SDL_DestroyTexture(t), t = nullptr;
    set->box.fill({0, 0, 0, 0});
    set->made.fill(false);
    set->asked = 0;
    set->warm = false;
    for (std::vector<std::uint8_t>& a : set->alpha) a.clear();
    set->color = key;
    set->scale = scale;
    set->unit = unit;
    newest_ = set;
  }
  set->used = ++uses_;
  first = std::clamp(first, 0, kSteps - 1);
  if (lean_ && !set->made[std::size_t(first)]) {
    // Drawn once into a picture that keeps it: made, shown and given back with the next.
    if (scratch_) SDL_DestroyTexture(scratch_), scratch_ = nullptr;
    if (!set->warm) {
      // Every look made once, one at a time: its puffs and buffers are then ready, and
      // making a look again allocates nothing of ours.
      set->warm = true;
      for (int f = 0; f < kSteps; ++f) {
        if (set->made[std::size_t(f)]) continue;
        Make(*set, color, f);
        if (SDL_Texture*& t = set->plume[std::size_t(f)]) SDL_DestroyTexture(t), t = nullptr;
      }
    }
    Make(*set, color, first);
    std::swap(scratch_, set->plume[std::size_t(first)]);
    box = scratchBox_ = set->box[std::size_t(first)];
    return scratch_;
  }
  // A size that holds gets all its looks at once, so that a steady frame of smoke makes
  // none: at once when it comes, or once it was asked for as many looks as there are.
  if (set->asked < kSteps) all |= ++set->asked == kSteps;
  for (int f = 0; f < kSteps; ++f)
    if (!set->made[std::size_t(f)] && (all || f == first)) {
      set->made[std::size_t(f)] = true;
      Make(*set, color, f);
    }
  set->warm |= all;
  box = set->box[std::size_t(first)];
  return set->plume[std::size_t(first)];
}

void Puffs::Make(Set& set, engine::Color color, int first) {
  // The puffs' corners and sides, and the box of them all.
  std::array<SDL_Rect, Smoke::kPuffs> at{};
  SDL_Rect all{0, 0, 0, 0};
  for (int k = 0; k < Smoke::kPuffs; ++k) {
    const int step = StepOf(first, k);
    float fade = 0;
    int side = 0;
    if (!Shape(color, set.scale, step, fade, side)) continue;
    const SDL_Point c = Corner(step, k, set.scale, set.unit);
    at[std::size_t(k)] = {c.x, c.y, side, side};
    if (all.w > 0)
      SDL_UnionRect(&all, &at[std::size_t(k)], &all);
    else
      all = at[std::size_t(k)];
  }
  if (all.w <= 0 || all.h <= 0) return;
  // What each pixel lets through of what lies under it, puff by puff: blended one over
  // another in one colour, the puffs cover as one picture whose alpha lets through the
  // product of what each lets through.
  const std::size_t w = std::size_t(all.w), h = std::size_t(all.h);
  clear_.assign(w * h, 1.0f);
  for (int k = 0; k < Smoke::kPuffs; ++k) {
    const SDL_Rect& r = at[std::size_t(k)];
    if (r.w <= 0) continue;
    // Each puff is painted once for all the looks it takes part in.
    std::vector<std::uint8_t>& alpha = set.alpha[std::size_t(StepOf(first, k))];
    int side = r.w;
    if (alpha.empty()) {
      if (!Paint(color, set.scale, StepOf(first, k), puff_, side)) continue;
      alpha.resize(puff_.size());
      for (std::size_t i = 0; i < puff_.size(); ++i) alpha[i] = std::uint8_t(puff_[i] >> 24);
    }
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const float a = float(alpha[std::size_t(y) * std::size_t(side) + std::size_t(x)]) / 255.0f;
        clear_[std::size_t(r.y - all.y + y) * w + std::size_t(r.x - all.x + x)] *= 1 - a;
      }
  }
  // Only what shows is kept: the corners of the puffs' squares and their faint rims
  // would cost a blend of nothing.
  int x0 = all.w, y0 = all.h, x1 = -1, y1 = -1;
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x)
      if (Alpha(clear_[y * w + x]) > 0) {
        x0 = std::min(x0, int(x)), x1 = std::max(x1, int(x));
        y0 = std::min(y0, int(y)), y1 = std::max(y1, int(y));
      }
  if (x1 < x0) return;
  const int tw = x1 - x0 + 1, th = y1 - y0 + 1;
  const std::uint32_t rgb = Rgb(color);
  px_.resize(std::size_t(tw) * std::size_t(th));
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x)
      px_[std::size_t(y) * std::size_t(tw) + std::size_t(x)] =
          (Alpha(clear_[std::size_t(y0 + y) * w + std::size_t(x0 + x)]) << 24) | rgb;
  SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, tw, th);
  if (!t) return;
  SDL_UpdateTexture(t, nullptr, px_.data(), tw * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  set.plume[std::size_t(first)] = t;
  set.box[std::size_t(first)] = {all.x + x0, all.y + y0, tw, th};
}

}  // namespace frontend
