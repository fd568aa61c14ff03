// When the clock asks its endpoint again, as the fetcher sees it. A fetcher that waits on
// a thread of its own is handed each next request at the reply, with the 0.3 s wait to
// keep, so the loop need not wake to send it; any other is given it 0.3 s later by the
// scheduler.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/TimeManager.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "scene/FactoryScene.h"
#include "scene/GameScene.h"
#include "tests/support/SiteWorld.h"

namespace {

// Answers every request at the next Poll, whatever its wait, and records the waits asked.
class RecordingClock : public engine::WebFetch {
 public:
  explicit RecordingClock(bool delays, std::vector<double>& waits) : delays_(delays), waits_(waits) {}
  void Get(const std::string&, Done done) override {
    waits_.push_back(0);
    pending_.push_back(std::move(done));
  }
  void GetAfter(double seconds, const std::string&, Done done) override {
    waits_.push_back(seconds);
    pending_.push_back(std::move(done));
  }
  bool delays() const override { return delays_; }
  void Poll() override {
    auto due = std::move(pending_);
    pending_.clear();
    for (auto& done : due) done({true, 200, "2026/3/1 10:0:0", ""});
  }
  std::size_t inFlight() const override { return pending_.size(); }

 private:
  bool delays_;
  std::vector<double>& waits_;
  std::vector<Done> pending_;
};

std::vector<double> WaitsOverOneSecond(bool delays) {
  std::vector<double> waits;
  engine::Services s;
  s.prefs = std::make_unique<engine::MemoryPreferences>(SiteWorld::PlayedSave());
  s.web = std::make_unique<RecordingClock>(delays, waits);
  s.audio = std::make_unique<engine::SilentAudio>();
  engine::Engine e(std::move(s));
  RegisterSiteResources(e.resources);
  engine::GameObject& central = BuildGameScene(e);
  BuildFactorySites(e, central);
  e.Boot();
  for (int i = 0; i < 60; ++i) e.Frame(1.0 / 60.0);
  EXPECT_EQ(central.GetComponent<TimeManager>()->server, (DateTimeRecord{2026, 3, 1, 10, 0, 0}));
  return waits;
}

TEST(ClockPoll, AFetcherThatWaitsIsHandedTheNextRequestAtTheReply) {
  const std::vector<double> waits = WaitsOverOneSecond(true);
  // This fetcher answers at once, so a request follows every frame's reply.
  ASSERT_GT(waits.size(), 10u);
  EXPECT_EQ(waits[0], 0);  // the first, at the start
  for (std::size_t i = 1; i < waits.size(); ++i) EXPECT_DOUBLE_EQ(waits[i], 0.3) << i;
}

TEST(ClockPoll, AnyOtherFetcherIsGivenTheNextRequestByTheSchedulerAfterTheWait) {
  const std::vector<double> waits = WaitsOverOneSecond(false);
  // One at the start and one 0.3 s after each reply: four in a second of frames.
  EXPECT_GE(waits.size(), 3u);
  EXPECT_LE(waits.size(), 4u);
  for (double w : waits) EXPECT_EQ(w, 0);
}

}  // namespace
