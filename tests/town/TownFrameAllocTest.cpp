// The town's per-frame steps and the calendar's pass allocate nothing once running:
// counted by this program's own operator new (tools/heapcount), under the sanitizers too.
#include <gtest/gtest.h>

#include "tests/town/TownWorld.h"
#include "tools/heapcount/HeapCount.h"
#include "town/DailyAward.h"
#include "town/MainBuild.h"
#include "town/Quest.h"

namespace {

TEST(TownFrameAllocTest, TheRedrawTheOrdersAndTheCalendarPassAllocateNothing) {
  TownWorld w([](engine::PreferencesStore& p) {
    PlayedSeed(StockList({{1, 20}}))(p);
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
    const long long before = heap::Allocations();
    for (int i = 0; i < 120; ++i) {
      town->Update();
      quest->Update();
      daily->UpdaterPass();
    }
    EXPECT_EQ(heap::Allocations() - before, 0);
  }
  // The count is real: a string too long for its own buffer is one allocation.
  const long long before = heap::Allocations();
  std::string s(100, 'x');
  EXPECT_EQ(heap::Allocations() - before, 1);
}

}  // namespace
