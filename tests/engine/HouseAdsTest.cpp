/*
 * Drives HouseAds through loading, showing, watching and closing, and checks the notices its
 * worker thread hands to the rewarded listener. Most tests attach a Recorder, which stores notices
 * under a mutex and lets the test thread block until a given number has arrived; the provider's
 * state is then compared with that point in the sequence. In automatic mode short delays produce
 * the notices, while manual mode and Inject place them by hand. The fixture's Recorder is built
 * before a test's provider and destroyed after it, so the pointer captured by the listener stays
 * valid while the worker runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/HouseAds.h"
#include "engine/Log.h"

namespace {

using engine::AdEvent;
using engine::AdNotice;
using engine::HouseAds;

// Collects the notices and the thread each arrived on.
class Recorder {
 public:
  void Attach(HouseAds& ads) {
    ads.SetRewardedListener([this](const AdNotice& n) {
      // Notice and thread id are appended under one lock, so the same index in both vectors
      // describes one delivery.
      std::lock_guard lock(mutex_);
      notices_.push_back(n);
      threads_.push_back(std::this_thread::get_id());
      changed_.notify_all();
    });
  }
  // Waits for `count` notices; a generous bound, so only a missing notice fails.
  std::vector<AdNotice> WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    // Notices that came before the call count too, since the predicate is tested before sleeping.
    // A timeout returns the shorter list, so callers check the size before they index it.
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return notices_.size() >= count; });
    return notices_;
  }
  // Gives every event so far, not just the first `count`, so comparing with an exact list also
  // catches extra notices that have already arrived.
  std::vector<AdEvent> Events(std::size_t count) {
    std::vector<AdEvent> out;
    for (const auto& n : WaitFor(count)) out.push_back(n.event);
    return out;
  }
  std::vector<std::thread::id> Threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return notices_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<AdNotice> notices_;
  std::vector<std::thread::id> threads_;
};

class HouseAdsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetQuiet(true); }
  void TearDown() override { engine::Log::SetQuiet(false); }
  Recorder rec;
};

TEST_F(HouseAdsTest, BannerShowsOnceCreatedLoadedAndAsked) {
  HouseAds ads;
  ads.ShowBanner();
  EXPECT_FALSE(ads.bannerShown());
  ads.CreateBanner("banner");
  ads.LoadBanner();
  // The ShowBanner call made before the banner existed is still in force; nothing asks a second
  // time.
  EXPECT_TRUE(ads.bannerShown());
}

TEST_F(HouseAdsTest, LoadThenWatchGivesTheSixNoticesOnTheWorkerThread) {
  HouseAds ads(0.05, 0.01);
  rec.Attach(ads);
  ads.Initialize("app");
  ads.LoadRewarded("unit");
  EXPECT_EQ(rec.Events(1), std::vector<AdEvent>{AdEvent::Loaded});
  EXPECT_TRUE(ads.IsRewardedLoaded());

  ads.ShowRewarded();
  EXPECT_FALSE(ads.IsRewardedLoaded());
  // The count runs from Attach: the Loaded already seen plus the four notices of the showing.
  auto notices = rec.WaitFor(5);
  std::vector<AdEvent> events;
  for (const auto& n : notices) events.push_back(n.event);
  EXPECT_EQ(events, (std::vector<AdEvent>{AdEvent::Loaded, AdEvent::Opening, AdEvent::Started, AdEvent::Rewarded,
                                          AdEvent::Closed}));
  ASSERT_EQ(notices.size(), 5u);
  EXPECT_EQ(notices[3].rewardType, "Reward");
  EXPECT_EQ(notices[3].rewardAmount, 1);
  for (auto id : rec.Threads()) EXPECT_NE(id, std::this_thread::get_id());
  EXPECT_FALSE(ads.watching());
  EXPECT_EQ(ads.secondsLeft(), 0);
}

TEST_F(HouseAdsTest, CountdownRunsWhileWatchingAndDestructionDoesNotWaitForIt) {
  // The first argument is the countdown in seconds. Thirty keeps the video running through the
  // checks, so the notices stop at Loaded, Opening and Started.
  auto ads = std::make_unique<HouseAds>(30.0, 0.0);
  rec.Attach(*ads);
  ads->LoadRewarded("unit");
  rec.WaitFor(1);
  ads->ShowRewarded();
  rec.WaitFor(3);
  EXPECT_TRUE(ads->watching());
  double left = ads->secondsLeft();
  EXPECT_GT(left, 0);
  EXPECT_LE(left, 30);
  // A second press while watching shows nothing more.
  ads->ShowRewarded();
  ads.reset();  // joins the worker without delivering the pending reward
  // The worker has been joined, so the count is final without waiting. A second showing would have
  // added its own Opening and Started.
  EXPECT_EQ(rec.Count(), 3u);
}

TEST_F(HouseAdsTest, ShowWithoutAVideoDeliversNothing) {
  HouseAds ads(0.01, 0.01);
  rec.Attach(ads);
  ads.ShowRewarded();
  EXPECT_FALSE(ads.watching());
  ads.Inject(AdEvent::LeftApplication);  // a marker: every earlier notice would precede it
  EXPECT_EQ(rec.Events(1), std::vector<AdEvent>{AdEvent::LeftApplication});
}

TEST_F(HouseAdsTest, RepeatedLoadsGiveOneLoadedNotice) {
  HouseAds ads(0.01, 0.02);
  rec.Attach(ads);
  for (int i = 0; i < 5; ++i) ads.LoadRewarded("unit");
  rec.WaitFor(1);
  ads.Inject(AdEvent::LeftApplication);
  EXPECT_EQ(rec.Events(2), (std::vector<AdEvent>{AdEvent::Loaded, AdEvent::LeftApplication}));
  // Each call is counted as a request, though the five together gave a single Loaded.
  EXPECT_EQ(ads.loadRequests(), 5);
}

TEST_F(HouseAdsTest, ManualModeDeliversOnlyInjectedNoticesWithTheirState) {
  HouseAds ads(0.01, 0.01);
  ads.SetAutomatic(false);
  rec.Attach(ads);
  // In manual mode this only records the request; the outcome is whatever is injected next.
  ads.LoadRewarded("unit");
  ads.Inject(AdEvent::FailedToLoad, "No fill");
  auto failed = rec.WaitFor(1);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].event, AdEvent::FailedToLoad);
  EXPECT_EQ(failed[0].message, "No fill");
  EXPECT_FALSE(ads.IsRewardedLoaded());

  ads.Inject(AdEvent::Loaded);
  rec.WaitFor(2);
  EXPECT_TRUE(ads.IsRewardedLoaded());
  ads.ShowRewarded();
  EXPECT_TRUE(ads.watching());
  // Exact equality of doubles holds here because the value is still the one given to the
  // constructor.
  EXPECT_EQ(ads.secondsLeft(), 0.01);  // the countdown does not run by itself

  for (AdEvent e : {AdEvent::Opening, AdEvent::Started, AdEvent::Rewarded, AdEvent::Closed, AdEvent::LeftApplication}) {
    ads.Inject(e);
  }
  // Seven is FailedToLoad, Loaded and the five from the loop, as ShowRewarded adds none in this
  // mode. Rewarded is therefore at index 4.
  auto all = rec.WaitFor(7);
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[4].event, AdEvent::Rewarded);
  EXPECT_EQ(all[4].rewardType, "Reward");
  EXPECT_EQ(all[4].rewardAmount, 1);
  EXPECT_FALSE(ads.watching());
  EXPECT_EQ(ads.loadRequests(), 1);
  EXPECT_EQ(ads.showRequests(), 1);
}

TEST_F(HouseAdsTest, SwitchingToManualDropsTheRunningCountdown) {
  HouseAds ads(0.05, 0.0);
  rec.Attach(ads);
  ads.LoadRewarded("unit");
  rec.WaitFor(1);
  ads.ShowRewarded();
  rec.WaitFor(3);
  ads.SetAutomatic(false);
  // Twice the 50 ms countdown: had it survived the switch, Rewarded would be recorded ahead of the
  // injected Closed.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ads.Inject(AdEvent::Closed);
  EXPECT_EQ(rec.Events(4),
            (std::vector<AdEvent>{AdEvent::Loaded, AdEvent::Opening, AdEvent::Started, AdEvent::Closed}));
  EXPECT_FALSE(ads.watching());
}

// The game's Closed handler loads the next video from inside the listener; it must neither
// deadlock nor lose the next Loaded. Run this file under ThreadSanitizer too.
TEST_F(HouseAdsTest, ListenerMayCallBackIntoTheProvider) {
  // Declared before the provider, so that they outlive its worker thread.
  std::mutex m;
  std::condition_variable cv;
  int loaded = 0;
  HouseAds ads(0.0, 0.0);
  ads.SetRewardedListener([&](const AdNotice& n) {
    if (n.event == AdEvent::Closed) ads.LoadRewarded("unit");
    if (n.event == AdEvent::Loaded) {
      std::lock_guard lock(m);
      ++loaded;
      cv.notify_all();
    }
  });
  ads.LoadRewarded("unit");
  for (int round = 1; round <= 20; ++round) {
    std::unique_lock lock(m);
    // Round 1 is met by the load above the loop, and each later round by the load that the Closed
    // handler requested after the previous showing.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return loaded >= round; }));
    // The listener takes `m` to count, so holding it while polling could stall the worker that the
    // poll depends on.
    lock.unlock();
    // The main thread polls as the game's frame would.
    while (!ads.IsRewardedLoaded()) std::this_thread::yield();
    (void)ads.watching();
    (void)ads.secondsLeft();
    ads.ShowRewarded();
  }
}

}  // namespace

namespace {

TEST_F(HouseAdsTest, WaitDeliveredReturnsOnlyOnceTheListenerHasTheNotice) {
  HouseAds ads(0.01, 0.01);
  ads.SetAutomatic(false);
  std::atomic<int> seen{0};
  ads.SetRewardedListener([&](const AdNotice&) {
    // The delay comes before the increment, so a WaitDelivered that returned early would find the
    // count still at i.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a slow receiver
    ++seen;
  });
  for (int i = 0; i < 5; ++i) {
    ads.Inject(AdEvent::Opening);
    ASSERT_TRUE(ads.WaitDelivered());
    EXPECT_EQ(seen.load(), i + 1);
  }
}

}  // namespace
