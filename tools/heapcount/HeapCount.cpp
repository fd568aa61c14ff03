// The program's own operator new and delete, a pair on malloc and free that counts every
// allocation. Under the sanitizers their own pair stays (it checks every new and delete of
// the program) unless the program asks for the count there too (FT_HEAP_COUNT_UNDER_SANITIZERS).
#include "tools/heapcount/HeapCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)) && !defined(FT_HEAP_COUNT_UNDER_SANITIZERS)
#define FT_HEAP_COUNT 0
#else
#define FT_HEAP_COUNT 1
#endif

namespace {
std::atomic<long long> allocations{0};
thread_local long long threadAllocations = 0;

#if FT_HEAP_COUNT
// Out of line, so that the count is one call the optimiser cannot fold into its callers.
[[gnu::noinline]] void Count() {
  allocations.fetch_add(1, std::memory_order_relaxed);
  ++threadAllocations;
}

void* Allocate(std::size_t n) noexcept {
  Count();
  return std::malloc(n ? n : 1);
}
#endif
}  // namespace

namespace heap {
bool Counting() {
  return FT_HEAP_COUNT;
}
long long Allocations() {
  return allocations.load(std::memory_order_relaxed);
}
long long ThisThreadAllocations() {
  return threadAllocations;
}
}  // namespace heap

#if FT_HEAP_COUNT
// g++ cannot see that these pair up where it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
// The no-throw forms too, so that every plain new and delete of the program meet in malloc
// and free (the standard library's temporary buffers use them).
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return Allocate(n);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
#endif
