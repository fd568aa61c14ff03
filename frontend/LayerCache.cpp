#include "frontend/LayerCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/DrawOrder.h"
#include "engine/Engine.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"
#include "frontend/CachedTexture.h"
#include "frontend/PixelRect.h"
#include "frontend/SceneStamp.h"
#include "frontend/Smoke.h"

namespace frontend {

namespace {

// The largest opaque rectangle found by shrinking the picture's edges while they hold a
// pixel with any transparency: a panel's inside without its rounded corners and rim.
// `stride`: pixels from one row to the next.
SDL_Rect OpaqueCore(const std::uint32_t* px, int w, int h, std::size_t stride) {
  int x0 = 0, y0 = 0, x1 = w, y1 = h;  // half-open
  auto clearRow = [&](int y) {
    for (int x = x0; x < x1; ++x)
      if ((px[std::size_t(y) * stride + std::size_t(x)] >> 24) != 255u) return false;
    return true;
  };
  auto clearColumn = [&](int x) {
    for (int y = y0; y < y1; ++y)
      if ((px[std::size_t(y) * stride + std::size_t(x)] >> 24) != 255u) return false;
    return true;
  };
  bool moved = true;
  while (moved && x0 < x1 && y0 < y1) {
    moved = false;
    if (!clearRow(y0)) ++y0, moved = true;
    if (y0 < y1 && !clearRow(y1 - 1)) --y1, moved = true;
    if (y0 < y1 && !clearColumn(x0)) ++x0, moved = true;
    if (y0 < y1 && x0 < x1 && !clearColumn(x1 - 1)) --x1, moved = true;
  }
  if (x0 >= x1 || y0 >= y1) return {0, 0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

// A picture at least this large that is mostly clear costs more to keep and to blend
// whole than its parts do one by one.
constexpr long long kSparseArea = 256 * 256;

// Rows of a picture read at a time to learn where it was drawn.
constexpr int kBandRows = 16;

// Nothing of its own but flat fills (or nothing at all).
bool DrawsOnlyFills(const engine::GameObject& obj) {
  using Kind = engine::Component::Kind;
  for (const auto& c : obj.components()) switch (c->kind()) {
      case Kind::Image:
        if (static_cast<const engine::Image*>(c.get())->sprite) return false;
        break;
      case Kind::Text:
      case Kind::Button:
      case Kind::Slider:
      case Kind::ParticleEmitter:
        return false;
      case Kind::RectTransform:
      case Kind::DrawBounds:
      case Kind::ScrollView:
      case Kind::Other:
        break;
    }
  return true;
}

SDL_FRect Union(const SDL_FRect& a, const SDL_FRect& b) {
  if (a.w <= 0 || a.h <= 0) return b;
  if (b.w <= 0 || b.h <= 0) return a;
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

LayerCache::~LayerCache() {
  for (auto& [_, l] : layers_)
    if (l.tex) SDL_DestroyTexture(l.tex);
}

std::uint64_t LayerCache::Survey(const engine::GameObject& obj, bool& animated, SDL_FRect& bounds, const Viewport& vp,
                                 long long frame, bool& plain) {
  ++survey_;
  const engine::Placement at = obj.parent() ? engine::PlacementOf(obj) : engine::CanvasPlacement();
  return SurveyTree(obj, at, animated, bounds, vp, frame, plain);
}

std::uint64_t LayerCache::SurveyTree(const engine::GameObject& obj, const engine::Placement& at, bool& animated,
                                     SDL_FRect& bounds, const Viewport& vp, long long frame, bool& plain) {
  // Each object is placed from its parent's placement, passed down the survey.
  const engine::Rect world = at.World();
  Hasher h;
  // What the object draws itself, where, and which children it draws in what order: when
  // only this holds, a change lies within the children that changed.
  Hasher own;
  bool anim = false;
  bool flat = DrawsOnlyFills(obj);
  SDL_FRect box{};
  if (StampOwn(obj, own, anim) && obj.parent()) {
    box = PixelRect(vp, world);
    // Text may spill out of its rectangle (a long word, more lines than fit): keep room.
    if (obj.GetComponent<engine::Text>()) box = {box.x - box.w / 4 - 16, box.y - box.h, box.w * 1.5f + 32, box.h * 3};
  }
  // Smoke rises out of its object, wherever that draws.
  if (const auto* smoke = obj.GetComponent<engine::ParticleEmitter>(); smoke && smoke->emitting)
    box = Union(box, Smoke::Area(Smoke::Source(obj, world), vp.scale * std::fabs(obj.lossyScale().y), vp));
  own.Add(box);
  // In drawing order: pop-ups that swap places change the picture.
  engine::ForEachInDrawOrder(obj, [&](const engine::GameObject& c) {
    if (!c.activeSelf() || c.destroyed()) return;
    const engine::Placement childAt = engine::PlaceIn(at, c);
    if (engine::LeafOutOfSight(c, childAt)) return;
    own.Add(&c);
    bool childAnim = false, childPlain = false;
    SDL_FRect childBox{};
    h.Add(SurveyTree(c, childAt, childAnim, childBox, vp, frame, childPlain));
    anim |= childAnim;
    flat &= childPlain;
    box = Union(box, childBox);
  });
  // A scroll view shows its children only inside its own rectangle.
  if (const auto* view = obj.GetComponent<engine::ScrollView>(); view && view->enabled) {
    const SDL_FRect own = PixelRect(vp, world);
    const float x0 = std::max(own.x, box.x), y0 = std::max(own.y, box.y);
    const float x1 = std::min(own.x + own.w, box.x + box.w), y1 = std::min(own.y + own.h, box.y + box.h);
    box = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  // Where it lands is part of the picture: a parent that moves or scales moves it too.
  h.Add(own.h);
  h.Add(box);
  auto found = layers_.find(&obj);
  if (found == layers_.end()) {
    found = spareLayers_.Take(layers_, &obj);
    found->second = Layer{};
  }
  Layer& layer = found->second;
  layer.steady = layer.seen && layer.stamp == h.h ? layer.steady + 1 : 0;
  layer.before = layer.seen && layer.surveyed + 1 == survey_ ? Layer::Before{layer.stamp, layer.own, layer.bounds}
                                                             : Layer::Before{};
  layer.surveyed = survey_;
  layer.seen = true;
  layer.stamp = h.h;
  layer.own = own.h;
  layer.animated = anim;
  layer.bounds = box;
  layer.used = frame;
  layer.plain = flat;
  animated |= anim;
  plain = flat;
  bounds = box;
  return h.h;
}

LayerCache::Layer* LayerCache::Find(const engine::GameObject& obj) {
  auto it = layers_.find(&obj);
  return it == layers_.end() ? nullptr : &it->second;
}

bool LayerCache::Store(Layer& layer, SDL_Rect at, const Viewport& vp) {
  if (layer.at.w != at.w || layer.at.h != at.h) layer.sparse = false;
  layer.texStamp = layer.stamp;
  layer.texVp = vp;
  // First where anything was drawn at all (half-open), read a band of rows at a time: a
  // picture found empty or mostly see-through never costs a texture of its size.
  int x0 = at.w, y0 = at.h, x1 = 0, y1 = 0;
  long long seen = 0;  // pixels not clear, all of them inside the drawn part
  band_.resize(std::size_t(at.w) * kBandRows);
  for (int y = 0; y < at.h; y += kBandRows) {
    const SDL_Rect rows{0, y, at.w, std::min(kBandRows, at.h - y)};
    if (SDL_RenderReadPixels(sdl_, &rows, SDL_PIXELFORMAT_ARGB8888, band_.data(), at.w * 4) != 0) return false;
    for (int r = 0; r < rows.h; ++r) {
      const std::uint32_t* row = band_.data() + std::size_t(r) * std::size_t(at.w);
      int first = -1, last = -1;
      for (int x = 0; x < at.w; ++x)
        if (row[x] >> 24) {
          if (first < 0) first = x;
          last = x;
          ++seen;
        }
      if (first < 0) continue;
      x0 = std::min(x0, first), x1 = std::max(x1, last + 1);
      y0 = std::min(y0, y + r), y1 = y + r + 1;
    }
  }
  layer.at = at;
  auto dropTexture = [&] {
    if (layer.tex) SDL_DestroyTexture(layer.tex);
    layer.tex = nullptr;
  };
  // Nothing drawn: nothing kept.
  if (x1 <= x0 || y1 <= y0) {
    dropTexture();
    layer.at = {at.x, at.y, 0, 0};
    return true;
  }
  const SDL_Rect drawn{x0, y0, x1 - x0, y1 - y0};
  const long long area = (long long)drawn.w * drawn.h;
  if (area >= kSparseArea && (area - seen) * 4 >= area * 3) {
    dropTexture();
    layer.sparse = true;
    return false;
  }
  // Room kept for what might spill (text) and left clear is not kept: only the part drawn.
  const bool trimmed = area * 4 < (long long)at.w * at.h * 3;
  const SDL_Rect keep = trimmed ? drawn : SDL_Rect{0, 0, at.w, at.h};
  int w = 0, h = 0;
  if (layer.tex && (SDL_QueryTexture(layer.tex, nullptr, nullptr, &w, &h) != 0 || w != keep.w || h != keep.h))
    dropTexture();
  // Read back straight into the texture's own pixels: no copy of the picture on the side.
  if (!layer.tex)
    layer.tex = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, keep.w, keep.h);
  if (!layer.tex) return false;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(layer.tex, nullptr, &pixels, &pitch) != 0) return false;
  if (SDL_RenderReadPixels(sdl_, &keep, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) != 0) {
    SDL_UnlockTexture(layer.tex);
    return false;
  }
  // Back to straight alpha, so that the copy blends as the parts drawn one by one would.
  const std::size_t stride = std::size_t(pitch) / 4;
  auto* px = static_cast<std::uint32_t*>(pixels);
  for (int y = 0; y < keep.h; ++y) {
    std::uint32_t* row = px + std::size_t(y) * stride;
    for (int x = 0; x < keep.w; ++x) {
      std::uint32_t& p = row[x];
      const std::uint32_t a = p >> 24;
      if (a == 0) {
        p = 0;
        continue;
      }
      if (a == 255) continue;
      const std::uint32_t r = std::min(255u, (((p >> 16) & 255u) * 255u + a / 2) / a);
      const std::uint32_t g = std::min(255u, (((p >> 8) & 255u) * 255u + a / 2) / a);
      const std::uint32_t b = std::min(255u, ((p & 255u) * 255u + a / 2) / a);
      p = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  const int dx = drawn.x - keep.x, dy = drawn.y - keep.y;
  layer.core = OpaqueCore(px + std::size_t(dy) * stride + std::size_t(dx), drawn.w, drawn.h, stride);
  SDL_UnlockTexture(layer.tex);
  if (trimmed) {
    layer.at = {at.x + drawn.x, at.y + drawn.y, drawn.w, drawn.h};
  } else {
    // The whole picture is kept: its core lies where the drawn part starts.
    layer.core.x += drawn.x, layer.core.y += drawn.y;
  }
  const bool opaque = layer.core.w == layer.at.w && layer.core.h == layer.at.h;
  SDL_SetTextureBlendMode(layer.tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(layer.tex, SDL_ScaleModeNearest);
  return true;
}

void LayerCache::CopyLayer(const Layer& layer, int dx, int dy) {
  const SDL_Rect& c = layer.core;
  const int w = layer.at.w, h = layer.at.h;
  const int x = layer.at.x + dx, y = layer.at.y + dy;
  // Blending costs the software renderer many times a plain copy: only the rim around
  // the opaque core is blended.
  if (c.w * c.h < w * h / 4) {
    SDL_SetTextureBlendMode(layer.tex, SDL_BLENDMODE_BLEND);
    const SDL_Rect dst{x, y, w, h};
    SDL_RenderCopy(sdl_, layer.tex, nullptr, &dst);
    return;
  }
  const SDL_Rect parts[5] = {
      c, {0, 0, w, c.y}, {0, c.y + c.h, w, h - c.y - c.h}, {0, c.y, c.x, c.h}, {c.x + c.w, c.y, w - c.x - c.w, c.h}};
  for (int i = 0; i < 5; ++i) {
    const SDL_Rect& src = parts[i];
    if (src.w <= 0 || src.h <= 0) continue;
    SDL_SetTextureBlendMode(layer.tex, i == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const SDL_Rect dst{x + src.x, y + src.y, src.w, src.h};
    SDL_RenderCopy(sdl_, layer.tex, &src, &dst);
  }
}

int LayerCache::textures() const {
  int n = 0;
  for (const auto& [_, l] : layers_) n += l.tex != nullptr;
  return n;
}

std::size_t LayerCache::bytes() const {
  std::size_t n = 0;
  for (const auto& [_, l] : layers_)
    if (l.tex) n += std::size_t(l.at.w) * std::size_t(l.at.h) * 4;
  return n;
}

void LayerCache::EvictOld(long long frame) {
  spareLayers_.EraseIf(layers_, [frame](Layer& layer) { return ReleaseIfUnused(layer.tex, layer.used, frame); });
}

}  // namespace frontend
