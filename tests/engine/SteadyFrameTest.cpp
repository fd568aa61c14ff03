#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/SqlitePreferences.h"
#include "engine/Widgets.h"
#include "tests/support/TempDir.h"
#include "tools/heapcount/HeapCount.h"

namespace {

using namespace engine;

// A repeating task as the factory sites run them: a pass, then a fresh wait.
class Ticker : public ComponentOf<Ticker> {
 public:
  static constexpr const char* kType = "Ticker";
  void Start() override { Pass(); }
  void Pass() {
    ++passes;
    engine().scheduler.After(
        0.1f, Clock::Game, [this] { Pass(); }, this);
  }
  int passes = 0;
};

TEST(SteadyFrameTest, RepeatingTasksAndPointerEventsAllocateNothingOnceWarm) {
  if (!heap::Counting()) GTEST_SKIP() << "allocations are not counted under the sanitizers";
  Engine e;
  std::vector<Ticker*> tickers;
  for (int i = 0; i < 24; ++i) tickers.push_back(&e.scene().CreateObject("site").AddComponent<Ticker>());
  GameObject& button = e.scene().CreateObject("button");
  Button& b = button.AddComponent<Button>();
  e.Boot();
  // A held button: pointer down one frame, up the next (a click copies its listeners,
  // which is a player's action, not an idle frame).
  bool down = false;
  auto frame = [&] {
    if ((down = !down))
      e.events.QueuePointerDown(&button);
    else
      e.events.QueuePointerUp(&button);
    e.Frame(1.0 / 60);
  };
  for (int i = 0; i < 120; ++i) frame();  // buffers reach their steady size
  const long long before = heap::Allocations();
  const int passesBefore = tickers[0]->passes;
  for (int i = 0; i < 600; ++i) frame();
  EXPECT_EQ(heap::Allocations() - before, 0);
  EXPECT_EQ(tickers[0]->passes - passesBefore, 100);  // ten seconds of 0.1 s passes
  EXPECT_EQ(e.events.currentSelectedGameObject.Resolve(), &button);
  EXPECT_FALSE(b.pressed);
}

// The save pass rewrites the stored lists (texts of hundreds of characters) and counters
// every tenth of a second, and the store commits them: once the change list has held
// these keys, a cycle of changes and commits allocates nothing (SQLite's own memory is
// not ours to count).
TEST(SteadyFrameTest, ChangingAndCommittingTheSameKeysAllocatesNothingOnceWarm) {
  if (!heap::Counting()) GTEST_SKIP() << "allocations are not counted under the sanitizers";
  TempDir dir;
  SqlitePreferences store(dir.File("save.db"));
  std::string list;
  list.reserve(1024);
  auto cycle = [&](int i) {
    list.clear();
    for (int k = 0; k < 188; ++k) list += i % 2 == k % 2 ? "12," : "0,";
    store.SetString("count", list);
    store.SetString("item", list);
    store.SetInt("money", i);
    if (i % 3 == 0) store.SetInt("score", i);  // a key in some commits only
    store.Flush();
  };
  for (int i = 0; i < 10; ++i) cycle(i);
  const long long before = heap::Allocations();
  for (int i = 10; i < 200; ++i) cycle(i);
  EXPECT_EQ(heap::Allocations() - before, 0);
  EXPECT_FALSE(store.HasUncommitted());
  EXPECT_EQ(store.GetInt("money", 0), 199);
}

}  // namespace
