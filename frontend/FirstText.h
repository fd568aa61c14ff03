#pragma once

#include <memory>

#include "frontend/TextCache.h"
#include "frontend/Viewport.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace frontend {

// The words of every text the scene under `root` shows, laid out as a window showing it
// through `vp` lays them out and drawn on the CPU, for that window's text cache to adopt
// (TextCache::Adopt): the loader draws them while the window opens, and the first frame
// only copies them. A word drawn at another size or not drawn at all costs nothing there.
// With a `screenHeight`, also the house banner's words, as a screen that many pixels high
// at `dpi` shows them.
std::unique_ptr<TextCache> PrepareText(const engine::GameObject& root, const Viewport& vp, int screenHeight = 0,
                                       float dpi = 0);

}  // namespace frontend
