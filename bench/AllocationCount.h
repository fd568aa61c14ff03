#pragma once
// Heap allocations made by this benchmark program so far (operator new of any form).
#include <atomic>

namespace bench {
extern std::atomic<long long> allocations;
// Allocations made while `f` runs.
template <class F>
long long AllocationsDuring(F&& f) {
  const long long before = allocations.load(std::memory_order_relaxed);
  f();
  return allocations.load(std::memory_order_relaxed) - before;
}
}  // namespace bench
