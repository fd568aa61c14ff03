#pragma once

// Heap allocations made by this process so far (the benchmarks replace the global
// operator new to count them).
namespace bench {
long long Allocations();
// Allocations made while `f` runs.
template <class F>
long long AllocationsDuring(F&& f) {
  const long long before = Allocations();
  f();
  return Allocations() - before;
}
}  // namespace bench
