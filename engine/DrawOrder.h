#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/GameObject.h"

namespace engine {

// The children of `parent` in the order they are drawn (and, backwards, hit): the child
// order, except that each run of neighbouring pop-ups is sorted by when each was last
// opened, so the panel opened last lies on top. Fills `out` (no allocation) with at most
// `capacity` children and returns their number; a parent with more children than that
// keeps its child order.
std::size_t DrawOrder(const GameObject& parent, const GameObject** out, std::size_t capacity);

// Calls `f` on each child of `parent` in draw order; the children are const where the
// parent is.
template <class Parent, class F>
void ForEachInDrawOrder(Parent& parent, F&& f) {
  using Child = std::conditional_t<std::is_const_v<Parent>, const GameObject, GameObject>;
  constexpr std::size_t kCapacity = 96;
  const std::size_t count = parent.childCount();
  if (count > kCapacity) {
    for (std::size_t i = 0; i < count; ++i) f(*parent.GetChild(i));
    return;
  }
  const GameObject* order[kCapacity];
  const std::size_t n = DrawOrder(parent, order, kCapacity);
  for (std::size_t i = 0; i < n; ++i) f(const_cast<Child&>(*order[i]));
}

}  // namespace engine
