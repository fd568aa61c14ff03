// Counts every heap allocation of the benchmark program, so that a benchmark can report
// what a steady frame allocates next to what it costs.
#include "bench/AllocationCount.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {
// Constant-initialised, so allocations by static constructors that run before main are counted
// too.
std::atomic<long long> allocations{0};
}

namespace {
// Serves the throwing forms; those without an alignment pass 0, which selects malloc.
void* Allocate(std::size_t n, std::size_t align) {
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (n == 0) n = 1;
  // malloc already aligns for max_align_t. Beyond that, aligned_alloc gets a size rounded up to a
  // multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 = 128.
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                               : std::malloc(n);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t n) {
  return Allocate(n, 0);
}
void* operator new[](std::size_t n) {
  return Allocate(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return Allocate(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return Allocate(n, std::size_t(a));
}
// Counts for itself instead of calling Allocate, whose bad_alloc would end the program on leaving
// a noexcept function; the caller gets null.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
// Runs when a constructor throws inside a new (std::nothrow) expression; a plain delete uses the
// forms below.
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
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
// free also takes blocks from aligned_alloc, so aligned and plain deletes can share it.
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
