// The whole game after a sleep of its window: the routines that fell due while the loop
// slept run at the wake in their turn, so the save pass still checks the network and the
// sites still pass every 0.1 s of game time.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "factory/FactorySite.h"
#include "tests/support/GameRun.h"

namespace {

constexpr int kMostCatchUpFrames = 64;

// The wake after `seconds` of sleep, as the window runs it.
void Wake(engine::Engine& e, double seconds) {
  e.Frame(e.CatchUp(seconds, kMostCatchUpFrames));
}

TEST(IdleCatchUpTest, EverySitePassesTenTimesInASecondOfSleep) {
  GameRun run;
  run.Script("frames 30\ntap StartClick\nframes 30");
  engine::Engine& e = run.engine();
  engine::GameObject* central = e.scene().Find("GameManager");
  ASSERT_NE(central, nullptr);
  auto* site = dynamic_cast<FactorySite*>(central->GetComponentByName("Factory1_1"));
  ASSERT_NE(site, nullptr);
  const long long before = site->passCount();
  const double game = e.time.time;
  Wake(e, 1.0);
  EXPECT_NEAR(e.time.time - game, 1.0, 1e-9);
  EXPECT_NEAR(double(site->passCount() - before), 10, 1);
}

TEST(IdleCatchUpTest, ANetworkLostInASleepStopsGameTimeAtTheNextSavePass) {
  GameRun run;
  run.Script("frames 30\ntap StartClick\nframes 30\nnet off");
  engine::Engine& e = run.engine();
  const double game = e.time.time;
  Wake(e, 1.0);
  // The save pass at most 0.1 s of game time after the loss saw it, not the wake.
  EXPECT_EQ(e.time.timeScale, 0);
  EXPECT_LE(e.time.time - game, 0.1 + 1e-6);
  const auto shown = run.Script("show networkPanel1");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["active"], true);
}

}  // namespace
