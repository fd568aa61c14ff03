// The town's per-frame steps and the calendar's pass allocate nothing once running:
// counted by this program's own operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/town/TownWorld.h"
#include "town/DailyAward.h"
#include "town/MainBuild.h"
#include "town/Quest.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// These are the program's own new and delete, a pair on malloc and free; g++ cannot see
// that the two belong together where it inlines them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow forms too, so that every plain new and delete of the program meet in
// malloc and free (the library's temporary buffers use them).
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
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
#pragma GCC diagnostic pop

namespace {

TEST(TownFrameAllocTest, TheRedrawTheOrdersAndTheCalendarPassAllocateNothing) {
  TownWorld w([](engine::PreferencesStore& p) {
    PlayedSave(StockList({{1, 20}}))(p);
    p.SetInt("build", 26);
  });
  auto* town = w.central->GetComponent<MainBuild>();
  auto* quest = w.central->GetComponent<Quest>();
  auto* daily = w.central->GetComponent<DailyAward>();
  ASSERT_TRUE(town && quest && daily);
  quest->Open();
  w.Frames(3);
  for (int locked : {0, 1}) {
    SCOPED_TRACE(locked);
    w.db->award = locked;
    daily->UpdaterPass();
    const long before = allocations.load();
    for (int i = 0; i < 120; ++i) {
      town->Update();
      quest->Update();
      daily->UpdaterPass();
    }
    EXPECT_EQ(allocations.load() - before, 0);
  }
  // The count is real: a string too long for its own buffer is one allocation.
  const long before = allocations.load();
  std::string s(100, 'x');
  EXPECT_EQ(allocations.load() - before, 1);
}

}  // namespace
