#include "frontend/Renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/DrawOrder.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/ScrollView.h"
#include "engine/Widgets.h"
#include "frontend/CachedTexture.h"
#include "frontend/PixelRect.h"
#include "frontend/RectList.h"
#include "frontend/SceneStamp.h"
#include "frontend/Smoke.h"

namespace frontend {

namespace {

Uint8 Byte(float v) {
  return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

engine::Color Times(engine::Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

// The same pixels on the window: place, size and scale.
bool SamePixels(const Viewport& a, const Viewport& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.scale == b.scale;
}

// What of the device a frame shows besides the scene: the banner and the room it takes.
void AddBanner(Hasher& h, const engine::Engine& engine) {
  h.Add(engine.ads().bannerShown()), h.Add(engine.app().screenHeight), h.Add(engine.app().screenDpi);
}

// Only an image without a sprite can be a dim: the rest need not be placed to know.
bool MayDim(const engine::GameObject& obj) {
  for (const auto& c : obj.components())
    if (c->kind() == engine::Component::Kind::Image && !static_cast<const engine::Image*>(c.get())->sprite) return true;
  return false;
}

}  // namespace

Renderer::Renderer(SDL_Renderer* sdl)
    : sdl_(sdl), puffs_(sdl), sprites_(sdl), textCache_(sdl), layout_(textCache_), layers_(sdl), backdrop_(sdl) {
  clips_.reserve(16);
  smokeAreas_.reserve(256);
  redrawn_.reserve(256);
  places_.reserve(256);
  if (textCache_.ready()) {
    TTF_Font* probe = textCache_.Font(16, false);
    fontOk_ = probe != nullptr;
    if (!fontOk_) engine::Log::Warning(std::string("no font at ") + kFont + ": texts are not drawn");
  }
}

Renderer::~Renderer() {
  ReleasePlaces();
}

std::size_t Renderer::smokeBytes() const {
  std::size_t n = puffs_.bytes();
  for (const SmokePlace& place : places_) {
    if (place.under) n += std::size_t(place.w) * std::size_t(place.h) * 4;
    if (place.over.tex) n += std::size_t(place.over.at.w) * std::size_t(place.over.at.h) * 4;
  }
  return n;
}

void Renderer::ReleasePlaces() {
  for (SmokePlace& place : places_) {
    if (place.under) SDL_DestroyTexture(place.under);
    if (place.over.tex) SDL_DestroyTexture(place.over.tex);
    place.under = place.over.tex = nullptr;
    place.w = place.h = 0;
    place.held = place.quiet = place.covered = false;
  }
}

SDL_FRect Renderer::ToPixels(const engine::Rect& r) const {
  return PixelRect(vp_, r);
}

void Renderer::Draw(const engine::Engine& engine, double seconds) {
  DrawFrame(engine, seconds, false);
}

bool Renderer::DrawChanged(const engine::Engine& engine, double seconds) {
  return DrawFrame(engine, seconds, true);
}

bool Renderer::DrawFrame(const engine::Engine& engine, double seconds, bool inParts) {
  ++frame_;
  // The cache's keeping time runs on the frames drawn and on the time between them: the
  // window draws only what changed, maybe once in many seconds.
  const long long agedBefore = age_;
  const double since = seconds - agedAt_;
  age_ += since > 0 ? std::max(1LL, std::llround(since * kAgeRate)) : 1;
  agedAt_ = seconds;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  const Viewport vp = FitCanvas(w, h, engine::CanvasSize());
  const bool sameView = SamePixels(vp, vp_);
  vp_ = vp;
  const engine::GameObject& root = engine.scene().root();
  cachedCopies_ = 0;
  frameVp_ = vp_;
  if (caching_) {
    bool animated = false, plain = false;
    SDL_FRect bounds{};
    layers_.Survey(root, animated, bounds, vp_, age_, plain);
    backdrop_.Plan(root, vp_, layers_);
  } else {
    backdrop_.Clear();
  }
  // The smoke drawn under a dim being kept stands still in its picture: no look is kept.
  puffs_.Lean(backdrop_.capture());
  Hasher banner;
  AddBanner(banner, engine);
  const bool sameBanner = banner.h == bannerKey_;
  bannerKey_ = banner.h;
  // Over a backdrop that still holds, only what changed is drawn anew, over the last frame.
  const bool parts =
      inParts && wholeFrame_ && sameView && sameBanner && backdrop_.use() && !engine.ads().watching() && FindChanged();
  if (parts) {
    DrawParts(engine, seconds);
  } else {
    redrawn_.clear();
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    // The bars, where the canvas leaves room for them.
    if (vp_.x > 0 || vp_.y > 0 || vp_.x + vp_.w < w || vp_.y + vp_.h < h) {
      SDL_SetRenderDrawColor(sdl_, kBars.r, kBars.g, kBars.b, kBars.a);
      SDL_RenderClear(sdl_);
    }
    const SDL_Rect clip{vp_.x, vp_.y, vp_.w, vp_.h};
    SDL_SetRenderDrawColor(sdl_, kCanvas.r, kCanvas.g, kCanvas.b, kCanvas.a);
    SDL_RenderFillRect(sdl_, &clip);
    clips_.clear();
    clips_.push_back(clip);
    SDL_RenderSetClipRect(sdl_, &clip);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    smokeAreas_.clear();
    wholeFrame_ = false;
    for (SmokePlace& place : places_) place.held = false;
    if (backdrop_.use()) {
      backdrop_.Copy();
      ++cachedCopies_;
    }
    const engine::Placement canvas = engine::CanvasPlacement();
    const engine::GameObject* cover = CoverAmong(root, canvas);
    engine::ForEachInDrawOrder(root, [&](const engine::GameObject& child) {
      if (cover && &child != cover) return;
      cover = nullptr;
      DrawObject(engine, child, canvas, seconds);
    });
    if (engine.ads().bannerShown()) DrawBanner(engine);
    if (engine.ads().watching()) DrawAd(engine);
    SDL_RenderSetClipRect(sdl_, nullptr);
    wholeFrame_ = caching_;
  }
  EvictOldText();
  // Objects gone or hidden for a while give their textures back.
  if (age_ / 60 != agedBefore / 60) layers_.EvictOld(age_);
  return parts;
}

bool Renderer::FindChanged() {
  redrawn_.clear();
  // The dim and its parents must still draw the same children: one that is gone leaves
  // no layer of its own to tell where it was.
  bool held = true;
  backdrop_.ForEachOnPath([&](const engine::GameObject& o) {
    const LayerCache::Layer* l = layers_.Find(o);
    held &= l && l->before.stamp != 0 && l->own == l->before.own;
  });
  if (!held) return false;
  const SDL_Rect canvas{vp_.x, vp_.y, vp_.w, vp_.h};
  bool fits = true;
  auto add = [&](const SDL_FRect& f) {
    SDL_Rect in;
    const SDL_Rect px = CoveringPixels(f);
    if (f.w <= 0 || f.h <= 0 || !SDL_IntersectRect(&px, &canvas, &in)) return;
    // The list never grows in a frame: past its room, the frame is drawn whole.
    if (redrawn_.size() == redrawn_.capacity())
      fits = false;
    else
      redrawn_.push_back(in);
  };
  // A subtree that changed: where it drew and draws now, or only its children's changes
  // where its own picture, place and children hold.
  auto visit = [&](auto&& self, const engine::GameObject& o) -> void {
    const LayerCache::Layer* l = layers_.Find(o);
    if (!l || l->used != age_) return;
    if (!l->animated && l->stamp == l->before.stamp) return;
    if (l->animated || l->before.stamp == 0 || l->own != l->before.own) {
      add(l->before.bounds);
      add(l->bounds);
      return;
    }
    engine::ForEachInDrawOrder(o, [&](const engine::GameObject& c) { self(self, c); });
  };
  backdrop_.ForEachOver([&](const engine::GameObject& o) { visit(visit, o); });
  if (!fits) return false;
  JoinOverlapping(redrawn_);
  // Past a good part of the canvas, one whole frame costs less than many small parts.
  long long area = 0;
  for (const SDL_Rect& r : redrawn_) area += (long long)r.w * r.h;
  return area * 2 <= (long long)canvas.w * canvas.h;
}

void Renderer::DrawParts(const engine::Engine& engine, double seconds) {
  redrawing_ = true;
  for (const SDL_Rect& r : redrawn_) {
    clips_.clear();
    clips_.push_back(r);
    SDL_RenderSetClipRect(sdl_, &r);
    backdrop_.CopyPart(r);
    ++cachedCopies_;
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    DrawCanvasFrom(engine, nullptr, seconds);
  }
  redrawing_ = false;
  SDL_RenderSetClipRect(sdl_, nullptr);
}

bool Renderer::RedrawSmoke(const engine::Engine& engine, double seconds) {
  redrawn_.clear();
  if (!wholeFrame_ || backdrop_.active() || engine.ads().watching()) return false;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  const Viewport vp = FitCanvas(w, h, engine::CanvasSize());
  if (!SamePixels(vp, vp_)) return false;
  // The smoke's places on the canvas, overlapping ones joined.
  const SDL_Rect canvas{vp_.x, vp_.y, vp_.w, vp_.h};
  for (const SDL_FRect& a : smokeAreas_) {
    const SDL_Rect px = CoveringPixels(a);
    SDL_Rect in;
    if (SDL_IntersectRect(&px, &canvas, &in)) redrawn_.push_back(in);
  }
  JoinOverlapping(redrawn_);
  // Past a good part of the canvas, one whole frame costs less than many small ones.
  long long area = 0;
  for (const SDL_Rect& r : redrawn_) area += (long long)r.w * r.h;
  if (area * 2 > (long long)canvas.w * canvas.h) {
    redrawn_.clear();
    return false;
  }
  redrawing_ = true;
  cachedCopies_ = 0;
  if (places_.size() < redrawn_.size()) places_.resize(redrawn_.size());
  for (std::size_t i = 0; i < redrawn_.size(); ++i) {
    const SDL_Rect& r = redrawn_[i];
    place_ = &places_[i];
    if (place_->held && (place_->at.x != r.x || place_->at.y != r.y || place_->at.w != r.w || place_->at.h != r.h))
      place_->held = false;
    place_->at = r;
    if (!place_->held) place_->quiet = place_->covered = false;
    if (place_->quiet) {
      RedrawPuffs(*place_, seconds, redrawn_[i]);
      continue;
    }
    clips_.clear();
    clips_.push_back(r);
    SDL_RenderSetClipRect(sdl_, &r);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    place_->marked = false;
    if (place_->held) {
      // What lies under the place's first smoke, as kept: the walk starts at that smoke.
      SDL_RenderCopy(sdl_, place_->under, nullptr, &r);
    } else {
      SDL_SetRenderDrawColor(sdl_, kCanvas.r, kCanvas.g, kCanvas.b, kCanvas.a);
      SDL_RenderFillRect(sdl_, &r);
    }
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    DrawCanvasFrom(engine, place_->held ? place_->first : nullptr, seconds);
    // No other smoke over the first: what else lies over it holds still and is kept.
    const bool alone = place_->held && place_->marked && smokeCalls_ == place_->smokeMark;
    if (alone && drawCalls_ != place_->mark) place_->covered = KeepOver(engine, seconds);
    place_->quiet = alone && (drawCalls_ == place_->mark || place_->covered);
  }
  place_ = nullptr;
  redrawing_ = false;
  SDL_RenderSetClipRect(sdl_, nullptr);
  // Places where nothing moved show nothing.
  redrawn_.erase(std::remove_if(redrawn_.begin(), redrawn_.end(), [](const SDL_Rect& r) { return r.w <= 0; }),
                 redrawn_.end());
  return true;
}

void Renderer::RedrawPuffs(SmokePlace& place, double seconds, SDL_Rect& shown) {
  // What changes is where the puffs were drawn last and where they are drawn now.
  const SDL_Rect& r = place.at;
  const SDL_Rect now = DrawSmoke(place.from, place.color, place.scale, seconds, place.seed, false);
  SDL_Rect moved = place.puffed;
  if (now.w > 0 && now.h > 0) {
    if (moved.w > 0 && moved.h > 0)
      SDL_UnionRect(&moved, &now, &moved);
    else
      moved = now;
  }
  SDL_Rect box{};
  if (moved.w <= 0 || moved.h <= 0 || !SDL_IntersectRect(&moved, &r, &box)) {
    shown = {0, 0, 0, 0};
    place.puffed = {0, 0, 0, 0};
    return;
  }
  clips_.clear();
  clips_.push_back(box);
  SDL_RenderSetClipRect(sdl_, &box);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  const SDL_Rect kept{box.x - r.x, box.y - r.y, box.w, box.h};
  SDL_RenderCopy(sdl_, place.under, &kept, &box);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  const SDL_Rect drawn = DrawSmoke(place.from, place.color, place.scale, seconds, place.seed);
  if (!SDL_IntersectRect(&drawn, &r, &place.puffed)) place.puffed = {0, 0, 0, 0};
  const SDL_Rect& over = place.over.at;
  if (place.covered && place.over.tex && SDL_HasIntersection(&over, &box)) layers_.CopyLayer(place.over, 0, 0);
  shown = box;
}

bool Renderer::KeepOver(const engine::Engine& engine, double seconds) {
  // Drawn from the first smoke on, without it; kept as a layer's picture is: in straight
  // alpha, only its drawn part, its opaque core copied unblended.
  return StoreDrawn(place_->over, place_->at, [&] {
    covering_ = true;
    DrawCanvasFrom(engine, place_->first, seconds);
    covering_ = false;
  });
}

void Renderer::DrawCanvasFrom(const engine::Engine& engine, const engine::GameObject* first, double seconds) {
  skipTo_ = first;
  const engine::Placement top = engine::CanvasPlacement();
  engine::ForEachInDrawOrder(engine.scene().root(),
                             [&](const engine::GameObject& child) { DrawObject(engine, child, top, seconds); });
  skipTo_ = nullptr;
  if (engine.ads().bannerShown()) DrawBanner(engine);
}

bool Renderer::OnWayToFirst(const engine::GameObject& obj) const {
  for (int d = 0; d < place_->depth; ++d)
    if (place_->way[std::size_t(d)] == &obj) return true;
  return false;
}

void Renderer::KeepUnder(const engine::GameObject& emitter, SDL_FRect area) {
  SmokePlace& place = *place_;
  const SDL_Rect& r = place.at;
  const SDL_Rect a = CoveringPixels(area);
  if (!SDL_HasIntersection(&a, &r)) return;
  // The emitter's parents, kept as they are now: the walk compares, never follows them.
  place.depth = 0;
  for (const engine::GameObject* p = emitter.parent(); p; p = p->parent()) {
    if (place.depth == int(place.way.size())) return;
    place.way[std::size_t(place.depth++)] = p;
  }
  if (place.under && (place.w != r.w || place.h != r.h)) {
    SDL_DestroyTexture(place.under);
    place.under = nullptr;
  }
  if (!place.under) {
    place.under = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, r.w, r.h);
    if (!place.under) return;
    SDL_SetTextureBlendMode(place.under, SDL_BLENDMODE_NONE);
    place.w = r.w, place.h = r.h;
  }
  if (!ReadIntoTexture(sdl_, &r, place.under)) return;
  place.first = &emitter;
  place.held = true;
}

template <typename DrawFn>
bool Renderer::StoreDrawn(LayerCache::Layer& layer, SDL_Rect at, DrawFn&& draw) {
  SDL_Texture* target = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, at.w, at.h);
  if (!target) return false;
  SDL_Rect oldClip;
  SDL_RenderGetClipRect(sdl_, &oldClip);
  if (SDL_SetRenderTarget(sdl_, target) != 0) {
    SDL_DestroyTexture(target);
    return false;
  }
  // Drawn onto clear black, the texture ends up holding premultiplied colours.
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
  SDL_RenderClear(sdl_);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  const SDL_Rect all{0, 0, at.w, at.h};
  clips_.push_back(all);
  SDL_RenderSetClipRect(sdl_, &all);
  const Viewport saved = vp_;
  vp_.x -= at.x;
  vp_.y -= at.y;
  const bool redrawing = redrawing_;
  redrawing_ = false;
  ++building_;
  draw();
  --building_;
  redrawing_ = redrawing;
  vp_ = saved;
  const bool stored = layers_.Store(layer, at, vp_);
  SDL_SetRenderTarget(sdl_, nullptr);
  SDL_DestroyTexture(target);
  clips_.pop_back();
  SDL_RenderSetClipRect(sdl_, &oldClip);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  return stored;
}

bool Renderer::BuildLayer(const engine::Engine& engine, const engine::GameObject& obj, LayerCache::Layer& layer,
                          double seconds) {
  // Only what shows on the canvas is kept.
  const float x0 = std::max(layer.bounds.x, float(vp_.x)), y0 = std::max(layer.bounds.y, float(vp_.y));
  const float x1 = std::min(layer.bounds.x + layer.bounds.w, float(vp_.x + vp_.w));
  const float y1 = std::min(layer.bounds.y + layer.bounds.h, float(vp_.y + vp_.h));
  const SDL_Rect at{int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1) - std::floor(x0)),
                    int(std::ceil(y1) - std::floor(y0))};
  if (at.w <= 0 || at.h <= 0) {
    layer.at = at;
    layer.texStamp = layer.stamp;
    layer.texVp = vp_;
    return true;
  }
  // The whole subtree goes into its picture, also while a frame redraws only some places.
  const bool stored = StoreDrawn(layer, at, [&] { DrawObjectDirect(engine, obj, engine::PlacementOf(obj), seconds); });
  if (!stored) return false;
  ++cacheBuilds_;
  return true;
}

std::uint64_t Renderer::Surroundings(const engine::Engine& engine, int& w, int& hgt) const {
  Hasher h;
  SDL_GetRendererOutputSize(sdl_, &w, &hgt);
  h.Add(w), h.Add(hgt), h.Add(engine::CanvasSize()), h.Add(caching_);
  AddBanner(h, engine);
  if (engine.ads().watching()) h.Add(static_cast<int>(std::ceil(engine.ads().secondsLeft())));
  return h.h;
}

std::uint64_t Renderer::KeptStamp(const engine::Engine& engine, bool& animated) {
  // Read before the walk: a change made after it is one the next call sees.
  const std::uint64_t changes = engine::PictureChanges::Count();
  int w = 0, hgt = 0;
  const std::uint64_t around = Surroundings(engine, w, hgt);
  if (!kept_.valid || kept_.changes != changes || kept_.around != around) {
    kept_.stamp = Walk(engine, around, w, hgt, kept_.animated);
    kept_.changes = changes;
    kept_.around = around;
    kept_.valid = true;
  }
  animated = kept_.animated;
  return kept_.stamp;
}

std::uint64_t Renderer::Stamp(const engine::Engine& engine, bool& animated) const {
  int w = 0, hgt = 0;
  const std::uint64_t around = Surroundings(engine, w, hgt);
  return Walk(engine, around, w, hgt, animated);
}

std::uint64_t Renderer::Walk(const engine::Engine& engine, std::uint64_t around, int w, int hgt, bool& animated) const {
  animated = false;
  Hasher h;
  h.Add(around);
  // What lies under a dialog's dim stands still in the dim's backdrop: only what is drawn
  // after the last dim moves on screen.
  const Viewport vp = FitCanvas(w, hgt, engine::CanvasSize());
  // Each object is placed from its parent's placement, passed down the walk.
  auto walk = [&](auto&& self, const engine::GameObject& obj, const engine::Placement& parent) -> void {
    if (!obj.activeSelf() || obj.destroyed()) return;
    const engine::Placement at = obj.parent() ? engine::PlaceIn(parent, obj) : parent;
    if (engine::LeafOutOfSight(obj, at)) return;
    if (caching_ && obj.parent() && MayDim(obj) && Backdrop::IsDim(obj, vp)) animated = false;
    StampOwn(obj, h, animated);
    engine::ForEachInDrawOrder(obj, [&](const engine::GameObject& child) { self(self, child, at); });
  };
  walk(walk, engine.scene().root(), engine::CanvasPlacement());
  return h.h;
}

engine::Rect Renderer::BannerLook(int screenHeight, float dpi, engine::Text& text) {
  // The banner's 50 dp in canvas units, as the panel above it is lifted.
  const engine::Vec2 canvas = engine::CanvasSize();
  const float h = canvas.y * dpi / float(screenHeight) / 160.0f * 50.0f;
  if (text.text->empty()) {
    text.text = "Factory Town: build 103 factories, fill orders, climb the leaderboards!";
    text.color = {1, 0.86f, 0.4f, 1};
    text.bold = true;
  }
  // The strip keeps its height on the screen; its text keeps the game's scale (the size it
  // has in a 720-pixel-high window), smaller only where the strip would not hold it.
  constexpr int kBannerTextSize = 15;
  text.fontSize = std::max(8, std::min(kBannerTextSize, int(h * 0.75f)));
  return {-canvas.x / 2, -canvas.y / 2, canvas.x / 2, -canvas.y / 2 + h};
}

void Renderer::DrawBanner(const engine::Engine& engine) {
  const engine::Application& app = engine.app();
  if (app.screenHeight <= 0) return;
  const engine::Rect strip = BannerLook(app.screenHeight, app.screenDpi, bannerText_);
  const engine::Sprite* look = engine.resources.LoadSprite("Ads/banner");
  DrawImage(look, ToPixels(strip), look ? engine::Color{} : engine::Color{0.12f, 0.16f, 0.28f, 1}, 1, vp_.scale);
  DrawText(bannerText_, ToPixels(strip), vp_.scale);
}

void Renderer::DrawAd(const engine::Engine& engine) {
  const engine::Vec2 canvas = engine::CanvasSize();
  const engine::Rect all{-canvas.x / 2, -canvas.y / 2, canvas.x / 2, canvas.y / 2};
  DrawImage(nullptr, ToPixels(all), {0.05f, 0.05f, 0.1f, 0.92f}, 1, vp_.scale);
  const engine::Rect box{-320, -150, 320, 150};
  DrawImage(engine.resources.LoadSprite("UI/panel"), ToPixels(box), {}, 1, vp_.scale);
  engine::Text text;
  text.fontSize = 34;
  text.color = {0.1f, 0.1f, 0.15f, 1};
  const int left = static_cast<int>(std::ceil(engine.ads().secondsLeft()));
  text.text = left > 0 ? "Factory Town ad\n<size=26>Your reward in " + std::to_string(left) + " s</size>"
                       : "Factory Town ad\n<size=26>Thanks for watching!</size>";
  DrawText(text, ToPixels(box), vp_.scale);
}

bool Renderer::PushClip(SDL_FRect dst) {
  const SDL_Rect& top = clips_.back();
  const int x0 = std::max(top.x, int(std::lround(dst.x)));
  const int y0 = std::max(top.y, int(std::lround(dst.y)));
  const int x1 = std::min(top.x + top.w, int(std::lround(dst.x + dst.w)));
  const int y1 = std::min(top.y + top.h, int(std::lround(dst.y + dst.h)));
  const SDL_Rect c{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  clips_.push_back(c);
  if (c.w <= 0 || c.h <= 0) return false;
  SDL_RenderSetClipRect(sdl_, &c);
  return true;
}

void Renderer::PopClip() {
  clips_.pop_back();
  SDL_RenderSetClipRect(sdl_, &clips_.back());
}

bool Renderer::MeetsClip(SDL_FRect dst) const {
  const SDL_Rect& c = clips_.back();
  return dst.x < float(c.x + c.w) && dst.x + dst.w > float(c.x) && dst.y < float(c.y + c.h) &&
         dst.y + dst.h > float(c.y);
}

void Renderer::DrawObject(const engine::Engine& engine, const engine::GameObject& obj, const engine::Placement& parent,
                          double seconds, bool cull, bool cullChildren) {
  if (!obj.activeSelf() || obj.destroyed()) return;
  // Before the place's first smoke: only the way down to it is walked, its picture kept.
  if (skipTo_ && &obj != skipTo_ && !OnWayToFirst(obj)) return;
  // Redrawing the smoke's places: a subtree that draws nowhere near them is left as it is
  // (known before it is placed).
  LayerCache::Layer* found = nullptr;
  if (redrawing_ && !skipTo_) {
    found = layers_.Find(obj);
    if (found && found->used == age_ && !MeetsClip(found->bounds)) return;
  }
  const engine::Placement at = engine::PlaceIn(parent, obj);
  if (const auto* bounds = obj.GetComponent<engine::DrawBounds>()) {
    const engine::Rect b = bounds->World(at);
    const engine::Vec2 half{engine::CanvasSize().x / 2, engine::CanvasSize().y / 2};
    if (b.xMax < -half.x || b.xMin > half.x || b.yMax < -half.y || b.yMin > half.y) return;
  }
  if (skipTo_) {
    DrawObjectDirect(engine, obj, at, seconds, cull, cullChildren);
    return;
  }
  const bool onPath = backdrop_.active() && building_ == 0 && backdrop_.OnPath(obj);
  // Under the backdrop: already in its picture.
  if (backdrop_.use() && !onPath && building_ == 0) return;
  // A subtree that held still over the last drawn frames is copied from its picture.
  if (caching_ && !onPath) {
    if (!redrawing_) found = layers_.Find(obj);
    if (found && found->used == age_ && found->Cacheable()) {
      LayerCache::Layer& layer = *found;
      const bool valid = layer.texStamp == layer.stamp && (layer.tex || layer.at.w <= 0 || layer.at.h <= 0) &&
                         layer.texVp.x == frameVp_.x && layer.texVp.y == frameVp_.y &&
                         layer.texVp.scale == frameVp_.scale;
      if (valid || (building_ == 0 && BuildLayer(engine, obj, layer, seconds))) {
        if (layer.tex && layer.at.w > 0 && layer.at.h > 0) {
          if (redrawing_)
            CopyLayerPart(obj, layer);
          else
            layers_.CopyLayer(layer, vp_.x - layer.texVp.x, vp_.y - layer.texVp.y);
        }
        ++cachedCopies_;
        return;
      }
    }
  }
  DrawObjectDirect(engine, obj, at, seconds, cull, cullChildren);
}

namespace {

// Whether DrawObjectDirect draws anything of the object's own, besides what its children
// draw: a see-through image (a container that catches presses) draws nothing.
bool DrawsOwn(const engine::GameObject& obj) {
  if (const auto* img = obj.GetComponent<engine::Image>(); img && img->enabled) {
    if (img->color->a > 0 && img->fillAmount > 0) return true;
  } else if (obj.GetComponent<engine::Button>()) {
    return true;
  }
  if (const auto* slider = obj.GetComponent<engine::Slider>(); slider && slider->enabled) return true;
  if (const auto* text = obj.GetComponent<engine::Text>(); text && text->enabled && !text->text->empty())
    if (text->color->a > 0) return true;
  const auto* smoke = obj.GetComponent<engine::ParticleEmitter>();
  return smoke && smoke->emitting;
}

SDL_FRect Join(const SDL_FRect& a, const SDL_FRect& b) {
  if (a.w <= 0 || a.h <= 0) return b;
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void Renderer::ReachInClip(const engine::GameObject& obj, const LayerCache::Layer& layer, SDL_FRect& box, int depth) {
  if (layer.bounds.w <= 0 || layer.bounds.h <= 0 || !MeetsClip(layer.bounds)) return;
  if (depth == 0 || DrawsOwn(obj)) {
    box = Join(box, layer.bounds);
    return;
  }
  for (const auto& child : obj.children()) {
    if (!child->activeSelf() || child->destroyed()) continue;
    const LayerCache::Layer* inner = layers_.Find(*child);
    if (!inner || inner->used != age_) {
      // Not surveyed, yet it may draw: all of the picture counts.
      box = Join(box, layer.bounds);
      return;
    }
    ReachInClip(*child, *inner, box, depth - 1);
  }
}

void Renderer::CopyLayerPart(const engine::GameObject& obj, const LayerCache::Layer& layer) {
  // A picture of a container over much of the canvas (the menu over the town) is mostly
  // see-through: only where its parts draw inside the clip is it copied, as blending the
  // clear pixels elsewhere changes nothing.
  constexpr int kDepth = 4;
  SDL_FRect box{};
  ReachInClip(obj, layer, box, kDepth);
  if (box.w <= 0 || box.h <= 0) return;
  const SDL_Rect& clip = clips_.back();
  const int x0 = std::max(clip.x, int(std::floor(box.x))), y0 = std::max(clip.y, int(std::floor(box.y)));
  const int x1 = std::min(clip.x + clip.w, int(std::ceil(box.x + box.w)));
  const int y1 = std::min(clip.y + clip.h, int(std::ceil(box.y + box.h)));
  if (x1 <= x0 || y1 <= y0) return;
  const SDL_Rect part{x0, y0, x1 - x0, y1 - y0};
  ++drawCalls_;
  const bool narrowed = part.x != clip.x || part.y != clip.y || part.w != clip.w || part.h != clip.h;
  if (narrowed) SDL_RenderSetClipRect(sdl_, &part);
  layers_.CopyLayer(layer, vp_.x - layer.texVp.x, vp_.y - layer.texVp.y);
  if (narrowed) SDL_RenderSetClipRect(sdl_, &clip);
}

void Renderer::DrawObjectDirect(const engine::Engine& engine, const engine::GameObject& obj,
                                const engine::Placement& at, double seconds, bool cull, bool cullChildren) {
  if (!obj.activeSelf() || obj.destroyed()) return;
  const engine::Rect r = at.World();
  const SDL_FRect dst = ToPixels(r);
  // An item of a scroll view's content that lies wholly outside the view costs nothing.
  if (cull && !MeetsClip(dst)) return;
  const float scale = vp_.scale * std::fabs(obj.lossyScale().y);

  const auto* button = obj.GetComponent<engine::Button>();
  auto buttonLook = [&](engine::Color c) {
    if (!button) return c;
    if (!button->interactable) return engine::Color{c.r * 0.55f + 0.2f, c.g * 0.55f + 0.2f, c.b * 0.55f + 0.2f, c.a};
    return button->pressed ? Times(c, 0.72f) : c;
  };
  // The dim's parents and the dim draw only what lies over the backdrop.
  const bool onPath = backdrop_.active() && building_ == 0 && backdrop_.OnPath(obj);
  const bool isDim = onPath && backdrop_.IsDimObject(obj);
  const bool drawOwn = !(backdrop_.use() && onPath) && !skipTo_;
  if (drawOwn) {
    if (auto* img = obj.GetComponent<engine::Image>(); img && img->enabled) {
      DrawImage(img->sprite, dst, buttonLook(img->color), img->fillAmount, scale);
    } else if (button) {
      const engine::Sprite* look = engine.resources.LoadSprite("UI/button");
      DrawImage(look, dst, buttonLook(look ? engine::Color{} : engine::Color{0.3f, 0.55f, 0.9f, 1}), 1, scale);
    }
    if (auto* slider = obj.GetComponent<engine::Slider>(); slider && slider->enabled) {
      const float f = slider->maxValue() > 0 ? slider->value() / slider->maxValue() : 0;
      DrawSlider(engine, f, dst, scale);
    }
    if (auto* text = obj.GetComponent<engine::Text>(); text && text->enabled) DrawText(*text, dst, scale);
  }
  if (isDim) {
    // Everything from here on lies over the backdrop.
    if (backdrop_.capture() && backdrop_.Capture(vp_)) {
      ++cacheBuilds_;
      // The smoke under the dim stands still in the backdrop: its pictures and what its
      // places keep are not needed.
      puffs_.Drop();
      ReleasePlaces();
    }
    backdrop_.Passed();
  }

  const auto* view = obj.GetComponent<engine::ScrollView>();
  if (&obj == skipTo_) {
    // Its own picture and its children lie under its smoke.
  } else if (view && view->enabled) {
    // The view's children are seen only inside its rectangle; child 0 is the content,
    // whose items are culled against it.
    if (PushClip(dst))
      for (std::size_t i = 0; i < obj.childCount(); ++i) {
        DrawObject(engine, *obj.GetChild(i), at, seconds, false, i == 0);
      }
    PopClip();
  } else {
    const engine::GameObject* cover = !obj.parent() || !obj.parent()->parent() ? CoverAmong(obj, at) : nullptr;
    engine::ForEachInDrawOrder(obj, [&](const engine::GameObject& child) {
      if (cover && &child != cover) return;
      cover = nullptr;
      DrawObject(engine, child, at, seconds, cullChildren);
    });
  }

  // Smoke goes over the object and its children, as it rises out of the building.
  if (auto* smoke = obj.GetComponent<engine::ParticleEmitter>(); smoke && smoke->emitting) {
    const engine::Vec2 from = Smoke::Source(obj, r);
    if (&obj == skipTo_) skipTo_ = nullptr;
    // The first smoke that reaches a place being redrawn: what lies under it is kept.
    if (place_ && !place_->held) KeepUnder(obj, Smoke::Area(from, scale, vp_));
    // What lies over the place's first smoke is drawn without it.
    if (covering_ && place_->first == &obj) return;
    const SDL_Rect drawn = DrawSmoke(from, smoke->color, scale, seconds, smoke);
    if (place_ && place_->held && place_->first == &obj) {
      // The place's first smoke, as the steps that only move its puffs draw it again.
      SmokePlace& place = *place_;
      place.marked = true;
      place.mark = drawCalls_;
      place.smokeMark = smokeCalls_;
      place.from = from, place.color = smoke->color, place.scale = scale, place.seed = smoke;
      if (!SDL_IntersectRect(&drawn, &place.at, &place.puffed)) place.puffed = {0, 0, 0, 0};
    }
    if (building_ == 0 && !redrawing_) smokeAreas_.push_back(Smoke::Area(from, scale, vp_));
  }
}

const engine::GameObject* Renderer::CoverAmong(const engine::GameObject& obj, const engine::Placement& at) {
  // Parts of a frame (a dim's, the smoke's places, a layer's picture) keep what they lie
  // over: only a whole frame leaves out what is hidden.
  if (redrawing_ || skipTo_ || place_ || covering_ || building_ > 0 || backdrop_.active() || clips_.size() != 1 ||
      obj.childCount() < 2)
    return nullptr;
  const SDL_Rect clip = clips_.back();
  const engine::GameObject* cover = nullptr;
  engine::ForEachInDrawOrder(obj, [&](const engine::GameObject& child) {
    if (Hides(child, engine::PlaceIn(at, child), clip)) cover = &child;
  });
  return cover;
}

bool Renderer::Hides(const engine::GameObject& obj, const engine::Placement& at, const SDL_Rect& clip) {
  // Drawn as DrawObjectDirect draws an image: its rectangle snapped to pixels, a button's
  // look keeping its alpha; a picture is opaque when its texture copies without blending.
  if (!obj.activeSelf() || obj.destroyed() || obj.GetComponent<engine::DrawBounds>()) return false;
  const auto* img = obj.GetComponent<engine::Image>();
  if (!img || !img->enabled || img->fillAmount < 1 || Byte(img->color->a) != 255) return false;
  const SDL_Rect px = SnapToPixels(ToPixels(at.World()));
  if (px.x > clip.x || px.y > clip.y || px.x + px.w < clip.x + clip.w || px.y + px.h < clip.y + clip.h) return false;
  if (!img->sprite) return true;
  SDL_Texture* tex = sprites_.SpriteTexture(*img->sprite);
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  return tex && SDL_GetTextureBlendMode(tex, &mode) == 0 && mode == SDL_BLENDMODE_NONE;
}

void Renderer::DrawImage(const engine::Sprite* sprite, SDL_FRect dst, engine::Color color, float fill, float scale) {
  fill = std::clamp(fill, 0.0f, 1.0f);
  if (fill <= 0 || color.a <= 0 || dst.w <= 0 || dst.h <= 0) return;
  ++drawCalls_;
  // Every edge lands on a whole pixel, snapped from the same coordinates wherever it is
  // shared: pieces and neighbours meet without a gap or a doubly blended line at any scale.
  const SDL_Rect at = SnapToPixels(dst);
  if (at.w <= 0 || at.h <= 0) return;
  SDL_Rect oldClip;
  SDL_RenderGetClipRect(sdl_, &oldClip);
  const bool clipped = fill < 1;
  if (clipped) {
    // Bars fill from the left: draw the whole image, clipped to the filled part.
    const int x0 = std::max(oldClip.x, at.x);
    const int x1 = std::min(oldClip.x + oldClip.w, int(std::lround(dst.x + dst.w * fill)));
    if (x1 <= x0) return;
    const SDL_Rect c{x0, oldClip.y, x1 - x0, oldClip.h};
    SDL_RenderSetClipRect(sdl_, &c);
  }
  if (!sprite) {
    SDL_SetRenderDrawColor(sdl_, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
    // An opaque fill needs no blending, which the software renderer pays for per pixel.
    const bool opaque = Byte(color.a) == 255;
    if (opaque) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(sdl_, &at);
    if (opaque) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  } else if (SDL_Texture* tex = sprites_.SpriteTexture(*sprite)) {
    SDL_SetTextureColorMod(tex, Byte(color.r), Byte(color.g), Byte(color.b));
    SDL_SetTextureAlphaMod(tex, Byte(color.a));
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(tex, &mode);
    if (mode == SDL_BLENDMODE_NONE && color.a < 1) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    const int b = sprite->border;
    if (b <= 0) {
      CopyVisible(tex, *sprite, at);
    } else {
      // Nine pieces: corners keep their size, edges stretch one way, the middle both.
      const float d = std::min({float(b) * scale, dst.w / 2, dst.h / 2});
      const int sw = sprite->width, sh = sprite->height;
      const int sx[4] = {0, b, sw - b, sw};
      const int sy[4] = {0, b, sh - b, sh};
      const int in = int(std::floor(d));
      const int dx[4] = {at.x, at.x + std::min(in, at.w / 2), at.x + at.w - std::min(in, at.w - at.w / 2), at.x + at.w};
      const int dy[4] = {at.y, at.y + std::min(in, at.h / 2), at.y + at.h - std::min(in, at.h - at.h / 2), at.y + at.h};
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          const SDL_Rect s{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
          const SDL_Rect t{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
          if (s.w > 0 && s.h > 0 && t.w > 0 && t.h > 0) sprites_.CopyPiece(tex, *sprite, s, t);
        }
    }
  }
  if (clipped) SDL_RenderSetClipRect(sdl_, &oldClip);
}

void Renderer::CopyVisible(SDL_Texture* tex, const engine::Sprite& sprite, SDL_Rect dst) {
  // The software blitter scales the whole destination even where it is clipped away, so
  // a wide image (the town map's strips) costs its full width: copy only the texel
  // columns and rows that reach the clip, to exactly where they would have landed.
  // (A wide 16-texel sky over the whole map cost 15 ms a frame before.)
  SDL_Rect clip;
  SDL_RenderGetClipRect(sdl_, &clip);
  const float sx = float(dst.w) / float(sprite.width), sy = float(dst.h) / float(sprite.height);
  int c0 = 0, c1 = sprite.width, r0 = 0, r1 = sprite.height;
  if (clip.w > 0 && clip.h > 0) {
    c0 = std::clamp(int(std::floor(float(clip.x - dst.x) / sx)), 0, sprite.width);
    c1 = std::clamp(int(std::ceil(float(clip.x + clip.w - dst.x) / sx)), 0, sprite.width);
    r0 = std::clamp(int(std::floor(float(clip.y - dst.y) / sy)), 0, sprite.height);
    r1 = std::clamp(int(std::ceil(float(clip.y + clip.h - dst.y) / sy)), 0, sprite.height);
    // One texel more on each side: linear filtering blends with the neighbours.
    c0 = std::max(0, c0 - 1), r0 = std::max(0, r0 - 1);
    c1 = std::min(sprite.width, c1 + 1), r1 = std::min(sprite.height, r1 + 1);
  }
  if (c1 <= c0 || r1 <= r0) return;
  SDL_ScaleMode filter = SDL_ScaleModeLinear;
  if ((dst.w != sprite.width || dst.h != sprite.height) && SDL_GetTextureScaleMode(tex, &filter) == 0 &&
      filter != SDL_ScaleModeNearest && Smooth(sprite))
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
  if (c0 == 0 && r0 == 0 && c1 == sprite.width && r1 == sprite.height) {
    SDL_RenderCopy(sdl_, tex, nullptr, &dst);
    return;
  }
  // The cut's own edges lie outside the clip; where the cut keeps the image's right or
  // bottom edge, that edge stays exactly where the whole image has it.
  const SDL_Rect src{c0, r0, c1 - c0, r1 - r0};
  const SDL_FRect part{float(dst.x) + float(c0) * sx, float(dst.y) + float(r0) * sy, float(c1 - c0) * sx,
                       float(r1 - r0) * sy};
  SDL_Rect to = SnapToPixels(part);
  if (c1 == sprite.width) to.w = dst.x + dst.w - to.x;
  if (r1 == sprite.height) to.h = dst.y + dst.h - to.y;
  SDL_RenderCopy(sdl_, tex, &src, &to);
}

bool Renderer::Smooth(const engine::Sprite& sprite) {
  if (const auto it = smooth_.find(&sprite); it != smooth_.end()) return it->second;
  const int w = sprite.width, h = sprite.height;
  bool smooth = w > 0 && h > 0 && sprite.rgba.size() == std::size_t(w) * std::size_t(h);
  auto near = [](std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int((a >> shift) & 255u) - int((b >> shift) & 255u)) > kSmoothStep) return false;
    return true;
  };
  const std::uint32_t* px = smooth ? sprite.rgba.data() : nullptr;
  for (int y = 0; smooth && y < h; ++y)
    for (int x = 0; smooth && x < w; ++x) {
      const std::uint32_t p = px[std::size_t(y) * std::size_t(w) + std::size_t(x)];
      // Right, below and both ways down: every pair the filter blends lies among these.
      if (x + 1 < w) smooth &= near(p, px[std::size_t(y) * std::size_t(w) + std::size_t(x + 1)]);
      if (y + 1 < h) {
        const std::size_t below = std::size_t(y + 1) * std::size_t(w);
        smooth &= near(p, px[below + std::size_t(x)]);
        if (x + 1 < w) smooth &= near(p, px[below + std::size_t(x + 1)]);
        if (x > 0) smooth &= near(p, px[below + std::size_t(x - 1)]);
      }
    }
  // The texture holds the picture: pages of a mapped art file go until read again.
  sprite.rgba.Release();
  smooth_.emplace(&sprite, smooth);
  return smooth;
}

void Renderer::DrawSlider(const engine::Engine& engine, float fraction, SDL_FRect dst, float scale) {
  // Our own bar sprites when registered, else plain colours.
  const engine::Sprite* back = engine.resources.LoadSprite("UI/barBack");
  const engine::Sprite* fill = engine.resources.LoadSprite("UI/barFill");
  DrawImage(back, dst, back ? engine::Color{} : engine::Color{0.2f, 0.2f, 0.24f, 1}, 1, scale);
  const float inset = std::min(dst.h * 0.15f, 3 * scale);
  const SDL_FRect in{dst.x + inset, dst.y + inset, dst.w - 2 * inset, dst.h - 2 * inset};
  DrawImage(fill, in, fill ? engine::Color{} : engine::Color{0.35f, 0.82f, 0.4f, 1}, std::clamp(fraction, 0.0f, 1.0f),
            scale);
}

SDL_Rect Renderer::DrawSmoke(engine::Vec2 at, engine::Color color, float scale, double seconds, const void* seed,
                             bool draw) {
  if (draw) ++drawCalls_;
  // Each smoke runs its loop from a place of its own.
  const double offset = double(reinterpret_cast<std::uintptr_t>(seed) % 997) / 997.0;
  SDL_Rect box{0, 0, 0, 0};
  SDL_Texture* plume = puffs_.Plume(color, scale, vp_.scale, Puffs::FirstStep(seconds, offset), box);
  if (!plume) return {0, 0, 0, 0};
  const engine::Vec2 px = vp_.ToPixel(at);
  box.x += int(std::lround(px.x));
  box.y += int(std::lround(px.y));
  if (!draw) return box;
  SDL_RenderCopy(sdl_, plume, nullptr, &box);
  // Smoke wholly outside the clip draws nothing there.
  if (clips_.empty() || SDL_HasIntersection(&box, &clips_.back())) ++smokeCalls_;
  return box;
}

void Renderer::DrawText(const engine::Text& text, SDL_FRect dst, float scale) {
  if (!fontOk_ || text.text->empty() || text.color->a <= 0) return;
  ++drawCalls_;
  const TextLayout::Layout& layout = layout_.For(text, dst.w, scale, frame_);
  const float y0 = dst.y + (dst.h - layout.height) / 2;
  for (const TextLayout::Layout::Placed& p : layout.words) {
    p.entry->lastUsed = frame_;
    if (!p.entry->tex) continue;
    SDL_SetTextureColorMod(p.entry->tex, Byte(text.color->r), Byte(text.color->g), Byte(text.color->b));
    SDL_SetTextureAlphaMod(p.entry->tex, Byte(text.color->a));
    const SDL_FRect d{std::round(dst.x + p.x), std::round(y0 + p.y), float(p.entry->w), float(p.entry->h)};
    SDL_RenderCopyF(sdl_, p.entry->tex, nullptr, &d);
  }
}

void Renderer::EvictOldText() {
  // Texts that change every frame (timers) would pile up; drop what was not drawn lately.
  if (frame_ % 60 != 0) return;
  // Layouts go first and sooner: a layout kept holds words drawn within the last 60 frames.
  layout_.EvictOld(frame_);
  textCache_.EvictOld(frame_);
}

}  // namespace frontend
