#include "frontend/FirstText.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/DrawOrder.h"
#include "engine/GameObject.h"
#include "engine/Widgets.h"
#include "frontend/PixelRect.h"
#include "frontend/Renderer.h"
#include "frontend/SceneStamp.h"
#include "frontend/TextLayout.h"

namespace frontend {

namespace {

// One text to lay out, as the renderer's walk would place and size it.
struct Job {
  const engine::Text* text;
  float width, scale;
};

}  // namespace

std::unique_ptr<TextCache> PrepareText(const engine::GameObject& root, const Viewport& vp, int screenHeight,
                                       float dpi) {
  auto cache = std::make_unique<TextCache>(nullptr);
  if (!cache->ready() || !cache->Font(16, false)) return cache;
  std::vector<Job> jobs;
  // Placed and sized as the renderer's walk places them: each from its parent's placement.
  auto walk = [&](auto&& self, const engine::GameObject& obj, const engine::Placement& parent) -> void {
    if (!obj.activeSelf() || obj.destroyed()) return;
    const engine::Placement at = obj.parent() ? engine::PlaceIn(parent, obj) : parent;
    if (engine::LeafOutOfSight(obj, at)) return;
    if (const auto* text = obj.GetComponent<engine::Text>();
        text && text->enabled && !text->text->empty() && text->color->a > 0) {
      const SDL_FRect dst = PixelRect(vp, at.World());
      jobs.push_back({text, dst.w, vp.scale * std::fabs(obj.lossyScale().y)});
    }
    engine::ForEachInDrawOrder(obj, [&](const engine::GameObject& child) { self(self, child, at); });
  };
  walk(walk, root, engine::CanvasPlacement());
  engine::Text banner;
  if (screenHeight > 0) {
    const engine::Rect strip = Renderer::BannerLook(screenHeight, dpi, banner);
    jobs.push_back({&banner, PixelRect(vp, strip).w, vp.scale});
  }
  // Two threads draw the words, each taking the next text not yet taken into a cache of
  // its own; the helper's words then join this cache. A word in texts of both is drawn
  // twice, and the second picture freed.
  std::atomic<std::size_t> next{0};
  auto draw = [&jobs, &next](TextCache& into) {
    TextLayout layout(into);
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < jobs.size();)
      layout.For(*jobs[i].text, jobs[i].width, jobs[i].scale, 0);
  };
  {
    TextCache helping(nullptr);
    {
      std::jthread helper([&] {
        if (helping.ready()) draw(helping);
        // SDL keeps its error text per thread; a thread SDL did not make frees it itself.
        SDL_TLSCleanup();
      });
      draw(*cache);
    }
    cache->Adopt(helping);
  }
  // The same for the calling thread (a window's loader), which closed the helper's fonts.
  SDL_TLSCleanup();
  return cache;
}

}  // namespace frontend
