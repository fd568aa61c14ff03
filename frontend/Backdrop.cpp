/*
 * Keeps the canvas under a dialog's dim as one texture. Plan runs first in a frame: it finds the
 * dim, hashes what is drawn up to it and sets either use() or capture(). Copy or CopyPart then
 * replaces that drawing, or Capture reads the canvas back once the dim is drawn.
 */
#include "frontend/Backdrop.h"

#include <algorithm>

#include "engine/DrawOrder.h"
#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "frontend/CachedTexture.h"
#include "frontend/Hasher.h"
#include "frontend/PixelRect.h"
#include "frontend/SceneStamp.h"

namespace frontend {

bool Backdrop::IsDim(const engine::GameObject& obj, const Viewport& vp) {
  const auto* img = obj.GetComponent<engine::Image>();
  // Only a plain colour qualifies: no sprite, full fill and an alpha strictly between 0 and 1.
  if (!img || !img->enabled || img->sprite || img->fillAmount < 1 || img->color->a <= 0 || img->color->a >= 1)
    return false;
  const SDL_FRect dst = PixelRect(vp, engine::WorldRect(obj));
  return dst.x <= float(vp.x) && dst.y <= float(vp.y) && dst.x + dst.w >= float(vp.x + vp.w) &&
         dst.y + dst.h >= float(vp.y + vp.h);
}

Backdrop::~Backdrop() {
  // SDL frees a renderer's textures along with it, so this object has to go before the renderer.
  if (picture_.tex) SDL_DestroyTexture(picture_.tex);
}

void Backdrop::Plan(const engine::GameObject& root, const Viewport& vp, LayerCache& layers) {
  // Depth first in drawing order; the last dim found wins.
  const engine::GameObject* path[kMaxDepth];
  depth_ = 0;
  auto walk = [&](auto&& self, const engine::GameObject& o, int depth) -> void {
    // The depth test also keeps both path arrays within bounds.
    if (!o.activeSelf() || o.destroyed() || depth >= kMaxDepth) return;
    path[depth] = &o;
    if (o.parent() && IsDim(o, vp)) {
      // `path` is overwritten as the walk moves on to siblings, so the branch is copied when a dim
      // is found.
      std::copy(path, path + depth + 1, path_);
      depth_ = depth + 1;
    }
    engine::ForEachInDrawOrder(o, [&](const engine::GameObject& c) { self(self, c, depth + 1); });
  };
  walk(walk, root, 0);
  use_ = capture_ = false;
  if (depth_ == 0) return;
  // What the backdrop shows: everything drawn before the dim, and the dim.
  Hasher h;
  h.Add(vp.x), h.Add(vp.y), h.Add(vp.w), h.Add(vp.h), h.Add(vp.scale);
  bool animated = false;
  for (int d = 0; d + 1 < depth_; ++d) {
    const engine::GameObject& a = *path_[d];
    StampOwn(a, h, animated);
    bool passed = false;
    engine::ForEachInDrawOrder(a, [&](const engine::GameObject& c) {
      // Set before the test, so the path's own child is left out here; the next round, or the
      // stamp after the loop, covers it.
      if (&c == path_[d + 1]) passed = true;
      if (passed || !c.activeSelf() || c.destroyed()) return;
      const LayerCache::Layer* layer = layers.Find(c);
      h.Add(layer ? layer->stamp : 0);
    });
  }
  StampOwn(*path_[depth_ - 1], h, animated);
  key_ = h.h;
  // Moving parts under the dim (smoke) stand still in the backdrop.
  if (picture_.tex && picture_.key == key_)
    use_ = true;
  else
    capture_ = true;
}

bool Backdrop::OnPath(const engine::GameObject& obj) const {
  for (int d = 0; d < depth_; ++d)
    if (path_[d] == &obj) return true;
  return false;
}

void Backdrop::Copy() {
  SDL_RenderCopy(sdl_, picture_.tex, nullptr, &picture_.at);
}

void Backdrop::CopyPart(const SDL_Rect& r) {
  // Canvas to texture coordinates: with the picture at (100, 50), a part at (120, 60) is read from
  // (20, 10).
  const SDL_Rect src{r.x - picture_.at.x, r.y - picture_.at.y, r.w, r.h};
  SDL_RenderCopy(sdl_, picture_.tex, &src, &r);
  use_ = true;
}

bool Backdrop::Capture(const Viewport& vp) {
  capture_ = false;
  const SDL_Rect at{vp.x, vp.y, vp.w, vp.h};
  if (at.w <= 0 || at.h <= 0) return false;
  if (picture_.tex && (picture_.at.w != at.w || picture_.at.h != at.h)) {
    SDL_DestroyTexture(picture_.tex);
    picture_.tex = nullptr;
  }
  if (!picture_.tex) {
    picture_.tex = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, at.w, at.h);
    if (!picture_.tex) return false;
    SDL_SetTextureBlendMode(picture_.tex, SDL_BLENDMODE_NONE);
  }
  // Dropped before the pixels are overwritten, so a failed read cannot leave them under the old
  // key.
  picture_.key = 0;
  if (!ReadIntoTexture(sdl_, &at, picture_.tex)) return false;
  picture_.key = key_;
  picture_.at = at;
  return true;
}

}  // namespace frontend
