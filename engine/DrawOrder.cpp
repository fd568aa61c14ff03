#include "engine/DrawOrder.h"

#include <algorithm>
#include <utility>

namespace engine {

std::size_t DrawOrder(const GameObject& parent, const GameObject** out, std::size_t capacity) {
  const std::size_t n = std::min(parent.childCount(), capacity);
  for (std::size_t i = 0; i < n; ++i) out[i] = parent.GetChild(i);
  if (parent.childCount() > capacity) return n;
  for (std::size_t i = 0; i < n;) {
    if (!out[i]->popup) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < n && out[end]->popup) ++end;
    // Insertion sort, stable and without a buffer: runs are short and mostly in order.
    for (std::size_t k = i + 1; k < end; ++k)
      for (std::size_t j = k; j > i && out[j - 1]->openedAt() > out[j]->openedAt(); --j) std::swap(out[j - 1], out[j]);
    i = end;
  }
  return n;
}

}  // namespace engine
