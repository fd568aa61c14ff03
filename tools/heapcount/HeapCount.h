#pragma once

// Heap allocations counted by a program's own operator new (HeapCount.cpp, added to a
// program by ft_count_heap in CMake): every plain, array and no-throw form of new counts.
namespace heap {

// False where the program keeps the sanitizers' own new and delete: nothing is counted.
bool Counting();
// Allocations by the whole process so far.
long long Allocations();
// Allocations by the calling thread so far (other threads of a test program allocate too).
long long ThisThreadAllocations();

// Allocations by the whole process while `f` runs.
template <class F>
long long AllocationsDuring(F&& f) {
  const long long before = Allocations();
  f();
  return Allocations() - before;
}

}  // namespace heap
