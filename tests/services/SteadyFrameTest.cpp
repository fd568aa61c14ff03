// A steady frame of the device services allocates nothing: the ads' queue, the zoom with
// its pinch and its held buttons, and the auto-scroll.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/HouseAds.h"
#include "services/Ads.h"
#include "services/AutoScroll.h"
#include "services/MapZoom.h"
#include "services/ZoomIn.h"
#include "tests/support/CapturedLog.h"
#include "tools/heapcount/HeapCount.h"

namespace {

// Counts heap allocations over 120 frames in which an ad service, a held zoom button, a two-finger
// pinch and an auto-scrolling object all work at once, and expects none. Setup and a few first
// frames run before the count starts, so one-time allocations stay out of it.
TEST(SteadyFrame, TheDeviceServicesAllocateNothingFrameAfterFrame) {
  if (!heap::Counting()) GTEST_SKIP() << "allocations are counted without the sanitizers";
  CapturedLog log;
  engine::Services s;
  auto house = std::make_unique<engine::HouseAds>(5.0, 0.0);
  house->SetAutomatic(false);
  s.ads = std::move(house);
  engine::Engine e(std::move(s));
  engine::GameObject& central = e.scene().CreateObject("GameManager");
  central.AddComponent<Ads>();
  auto& touchs = central.AddComponent<MapZoom>();
  touchs.content = &e.scene().CreateObject("content");
  auto& in = e.scene().CreateObject("ZoomIn").AddComponent<ZoomIn>();
  in.gameManager = &central;
  engine::GameObject& balloon = e.scene().CreateObject("balloon");
  balloon.AddComponent<AutoScroll>().content = &balloon;
  e.Boot();
  // Room for the touches is taken up front, so that the pushes inside the counted loop need not
  // grow the list.
  e.input.touches.reserve(4);
  for (int i = 0; i < 5; ++i) e.Frame(1.0 / 60);
  in.OnPointerDown();
  const long long n = heap::AllocationsDuring([&] {
    for (int i = 0; i < 120; ++i) {
      e.input.touches.push_back({1, {0, 0}, {}, engine::TouchPhase::Moved});
      // The second finger goes from 100 to 219, one unit a frame, so the pinch distance differs in
      // each counted frame.
      e.input.touches.push_back({2, {float(100 + i), 0}, {}, engine::TouchPhase::Moved});
      e.Frame(1.0 / 60);
    }
  });
  EXPECT_EQ(n, 0);
  // Shows that the frames did real work; an idle engine would also allocate nothing.
  EXPECT_GT(balloon.localPosition->y, 0);
}

}  // namespace
