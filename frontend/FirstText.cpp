#include "frontend/FirstText.h"

#include <cmath>

#include "engine/DrawOrder.h"
#include "engine/GameObject.h"
#include "engine/Widgets.h"
#include "frontend/PixelRect.h"
#include "frontend/Renderer.h"
#include "frontend/SceneStamp.h"
#include "frontend/TextLayout.h"

namespace frontend {

std::unique_ptr<TextCache> PrepareText(const engine::GameObject& root, const Viewport& vp, int screenHeight,
                                       float dpi) {
  auto cache = std::make_unique<TextCache>(nullptr);
  if (!cache->ready() || !cache->Font(16, false)) return cache;
  TextLayout layout(*cache);
  // Placed and sized as the renderer's walk places them: each from its parent's placement.
  auto walk = [&](auto&& self, const engine::GameObject& obj, const engine::Placement& parent) -> void {
    if (!obj.activeSelf() || obj.destroyed()) return;
    const engine::Placement at = obj.parent() ? engine::PlaceIn(parent, obj) : parent;
    if (OutOfSight(obj, at)) return;
    if (const auto* text = obj.GetComponent<engine::Text>();
        text && text->enabled && !text->text.empty() && text->color.a > 0) {
      const SDL_FRect dst = PixelRect(vp, at.World());
      layout.For(*text, dst.w, vp.scale * std::fabs(obj.lossyScale().y), 0);
    }
    engine::ForEachInDrawOrder(obj, [&](const engine::GameObject& child) { self(self, child, at); });
  };
  walk(walk, root, engine::CanvasPlacement());
  if (screenHeight > 0) {
    engine::Text banner;
    const engine::Rect strip = Renderer::BannerLook(screenHeight, dpi, banner);
    layout.For(banner, PixelRect(vp, strip).w, vp.scale, 0);
  }
  return cache;
}

}  // namespace frontend
