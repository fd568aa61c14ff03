#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "tests/engine/AllocationCount.h"

// Counts the heap allocations of this test program, so a test can see that a steady frame
// makes none. Not under the sanitizers: their own allocator checks every new and delete
// of the other tests, and this count is the same without them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FT_COUNT_ALLOCATIONS 0
#else
#define FT_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<long> allocations{0};
thread_local long threadAllocations = 0;  // the server threads of other tests allocate too
#if FT_COUNT_ALLOCATIONS
[[gnu::noinline]] void Count() {
  allocations.fetch_add(1, std::memory_order_relaxed);
  ++threadAllocations;
}
#endif
}  // namespace

bool CountingAllocations() {
  return FT_COUNT_ALLOCATIONS;
}
long ThisThreadAllocations() {
  return threadAllocations;
}

#if FT_COUNT_ALLOCATIONS
void* operator new(std::size_t n) {
  Count();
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

using namespace engine;

// A repeating task as the factory sites run them: a pass, then a fresh wait.
class Ticker : public ComponentOf<Ticker> {
 public:
  static constexpr const char* kType = "Ticker";
  void Start() override { Pass(); }
  void Pass() {
    ++passes;
    engine().scheduler.After(0.1f, Clock::Game, [this] { Pass(); }, this);
  }
  int passes = 0;
};

TEST(SteadyFrameTest, RepeatingTasksAndPointerEventsAllocateNothingOnceWarm) {
  if (!FT_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under the sanitizers";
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
  const long before = allocations.load();
  const int passesBefore = tickers[0]->passes;
  for (int i = 0; i < 600; ++i) frame();
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_EQ(tickers[0]->passes - passesBefore, 100);  // ten seconds of 0.1 s passes
  EXPECT_EQ(e.events.currentSelectedGameObject, &button);
  EXPECT_FALSE(b.pressed);
}

}  // namespace
