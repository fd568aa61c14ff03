// A steady frame of the device services allocates nothing: the ads' queue, the zoom with
// its pinch and its held buttons, and the auto-scroll.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/Engine.h"
#include "engine/HouseAds.h"
#include "services/Ads.h"
#include "services/AutoScroll.h"
#include "services/Touchs.h"
#include "services/ZoomIn.h"
#include "tests/support/CapturedLog.h"

// The sanitizers bring their own operator new and delete; the count is taken without them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FT_COUNT_ALLOCATIONS 0
#else
#define FT_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

#if FT_COUNT_ALLOCATIONS
// This file replaces the global operator new and delete with counting ones over malloc and
// free; the compiler cannot see that they pair up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#endif

namespace {

long AllocationsIn(const std::function<void()>& f) {
  allocations = 0;
  counting = true;
  f();
  counting = false;
  return allocations.load();
}

TEST(SteadyFrame, TheDeviceServicesAllocateNothingFrameAfterFrame) {
  if (!FT_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are counted without the sanitizers";
  CapturedLog log;
  engine::Services s;
  auto house = std::make_unique<engine::HouseAds>(5.0, 0.0);
  house->SetAutomatic(false);
  s.ads = std::move(house);
  engine::Engine e(std::move(s));
  engine::GameObject& central = e.scene().CreateObject("GameManager");
  central.AddComponent<Ads>();
  auto& touchs = central.AddComponent<Touchs>();
  touchs.content = &e.scene().CreateObject("content");
  auto& in = e.scene().CreateObject("ZoomIn").AddComponent<ZoomIn>();
  in.gameManager = &central;
  engine::GameObject& balloon = e.scene().CreateObject("balloon");
  balloon.AddComponent<AutoScroll>().content = &balloon;
  e.Boot();
  e.input.touches.reserve(4);
  for (int i = 0; i < 5; ++i) e.Frame(1.0 / 60);
  in.OnPointerDown();
  const long n = AllocationsIn([&] {
    for (int i = 0; i < 120; ++i) {
      e.input.touches.push_back({1, {0, 0}, {}, engine::TouchPhase::Moved});
      e.input.touches.push_back({2, {float(100 + i), 0}, {}, engine::TouchPhase::Moved});
      e.Frame(1.0 / 60);
    }
  });
  EXPECT_EQ(n, 0);
  EXPECT_GT(balloon.localPosition.y, 0);
}

}  // namespace
