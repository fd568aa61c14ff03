#pragma once

#include <cstddef>

#include "engine/GameObject.h"

namespace engine {

// The children of `parent` in the order they are drawn (and, backwards, hit): the child
// order, except that each run of neighbouring pop-ups is sorted by when each was last
// opened, so the panel opened last lies on top. Fills `out` (no allocation) with at most
// `capacity` children and returns their number; a parent with more children than that
// keeps its child order.
std::size_t DrawOrder(const GameObject& parent, GameObject** out, std::size_t capacity);

// Calls `f` on each child of `parent` in draw order.
template <class F>
void ForEachInDrawOrder(const GameObject& parent, F&& f) {
  constexpr std::size_t kCapacity = 96;
  const std::size_t count = parent.childCount();
  if (count > kCapacity) {
    for (std::size_t i = 0; i < count; ++i) f(*parent.GetChild(i));
    return;
  }
  GameObject* order[kCapacity];
  const std::size_t n = DrawOrder(parent, order, kCapacity);
  for (std::size_t i = 0; i < n; ++i) f(*order[i]);
}

}  // namespace engine
