// Banner and rewarded videos: what the provider is asked, what each notice does, and the
// handoff of the provider's notices to the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/Database.h"
#include "engine/Engine.h"
#include "engine/HouseAds.h"
#include "engine/Widgets.h"
#include "services/AdSizeSetting.h"
#include "services/Ads.h"
#include "tests/support/CapturedLog.h"

namespace {

using engine::AdEvent;

// The central object with the save store and the ads, a panel lifted above the banner,
// and the house provider in manual mode: every notice is sent by the test.
struct AdsWorld {
  explicit AdsWorld(int packageAds = 0, float dpi = 96, int height = 720) {
    engine::Services s;
    auto house = std::make_unique<engine::HouseAds>(5.0, 0.0);
    ads = house.get();
    ads->SetAutomatic(false);
    s.ads = std::move(house);
    auto prefs = std::make_unique<engine::MemoryPreferences>();
    prefs->SetInt("package_Ads", packageAds);
    prefs->SetInt("cash", 7);
    s.prefs = std::move(prefs);
    e = std::make_unique<engine::Engine>(std::move(s));
    e->app().screenDpi = dpi;
    e->app().screenHeight = height;
    engine::GameObject& central = e->scene().CreateObject("GameManager");
    db = &central.AddComponent<Database>();
    db->DataLoad();
    component = &central.AddComponent<Ads>();
    component->mRewardAd_Key = "rewarded-unit";
    engine::GameObject& panel = e->scene().CreateObject("menu");
    rect = &panel.AddComponent<engine::RectTransform>();
    auto& lift = panel.AddComponent<AdSizeSetting>();
    lift.gameManager = &central;
    lift.rectTransform = rect;
    e->Boot();
    engine::Log::TakeCaptured();
  }
  // A notice from the provider's thread, in the game's hands before the next frame.
  void Notify(AdEvent event) {
    ads->Inject(event);
    ASSERT_TRUE(ads->WaitDelivered());
  }
  void Frame() { e->Frame(1.0 / 60); }
  // Ready a video: loaded, then shown by the button.
  void Watch() {
    Notify(AdEvent::Loaded);
    Frame();
    component->ShowRewardAd();
  }
  int storedCash() { return e->prefs().GetInt("cash", -1); }

  CapturedLog log;
  std::unique_ptr<engine::Engine> e;
  engine::HouseAds* ads = nullptr;
  Database* db = nullptr;
  Ads* component = nullptr;
  engine::RectTransform* rect = nullptr;
};

TEST(Ads, TheBannerAndItsGapFollowPackageAdsWhileVideosWorkEitherWay) {
  struct Case {
    int packageAds;
    bool banner;
    float gap;
  } cases[] = {{0, true, 30.0000019f}, {1, false, 0}};  // 96 dpi, 720 px high
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packageAds);
    AdsWorld w(c.packageAds);
    EXPECT_EQ(w.ads->bannerCreated(), c.banner);
    EXPECT_EQ(w.ads->bannerLoaded(), c.banner);
    EXPECT_FALSE(w.ads->bannerShown()) << "hidden until the start-up shows it";
    EXPECT_EQ(w.rect->offsetMin, (engine::Vec2{0, c.gap}));
    EXPECT_EQ(w.ads->loadRequests(), 1) << "the first video loads at creation";
    w.Watch();
    EXPECT_EQ(w.ads->showRequests(), 1);
    EXPECT_TRUE(w.ads->watching());
    w.component->ShowBannerAd();
    EXPECT_EQ(w.ads->bannerShown(), c.banner);
  }
}

TEST(Ads, TheGapIsTheBannersFiftyDpInCanvasUnitsInSinglePrecision) {
  struct Case {
    float dpi;
    int height;
    float gap;
  } cases[] = {{480, 1440, 75}, {160, 720, 50}, {96, 720, 30.0000019f}, {320, 1080, 66.6666641f}};
  // (96 / 160 is not exact in single precision: 30.000002, not 30.)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_EQ(AdSizeSetting::Gap(720, 50, c.dpi, c.height), c.gap);
  }
  AdsWorld w(0, 480, 1440);
  EXPECT_EQ(w.rect->offsetMin, (engine::Vec2{0, 75}));
  // Computed once: a later screen change does not move the panel.
  w.e->app().screenHeight = 720;
  w.Frame();
  EXPECT_EQ(w.rect->offsetMin, (engine::Vec2{0, 75}));
}

TEST(Ads, TheButtonBeforeAVideoHasLoadedLoadsAgainAndPaysNothing) {
  AdsWorld w;
  w.component->ShowRewardAd();
  EXPECT_EQ(engine::Log::TakeCaptured(), (std::vector<std::string>{"info: Ad is Not Loaded"}));
  EXPECT_EQ(w.ads->loadRequests(), 2);
  EXPECT_EQ(w.ads->showRequests(), 0);
  w.Frame();
  EXPECT_EQ(w.db->cash, 7);
}

TEST(Ads, ARewardPaysOneCashAndIsInTheSaveStoreInTheSameStep) {
  AdsWorld w;
  w.Watch();
  EXPECT_EQ(engine::Log::TakeCaptured(), (std::vector<std::string>{"info: OnAdLoaded", "info: View Ad"}));
  w.Notify(AdEvent::Opening);
  w.Notify(AdEvent::Started);
  w.Frame();
  EXPECT_EQ(w.db->cash, 7) << "only the rewarded notice pays";
  w.Notify(AdEvent::Rewarded);  // the house provider's notice carries ("Reward", 1): not read
  EXPECT_EQ(w.db->cash, 7) << "nothing runs on the provider's thread";
  w.Frame();
  EXPECT_EQ(w.db->cash, 8);
  EXPECT_EQ(w.storedCash(), 8) << "written by the handler itself, nothing else saves here";
}

TEST(Ads, NoticesOfOneFrameRunInArrivalOrderWithinThatFrame) {
  AdsWorld w;
  w.Watch();
  engine::Log::TakeCaptured();
  const int loads = w.ads->loadRequests();
  w.Notify(AdEvent::Rewarded);
  w.Notify(AdEvent::Closed);
  w.Notify(AdEvent::LeftApplication);
  w.Frame();
  EXPECT_EQ(engine::Log::TakeCaptured(),
            (std::vector<std::string>{"info: OnAdRewarded", "info: OnAdClosed", "info: OnAdLeavingApplication"}));
  EXPECT_EQ(w.db->cash, 8);
  EXPECT_EQ(w.ads->loadRequests(), loads + 1) << "a closed video loads the next";
}

TEST(Ads, AFailedLoadIsFollowedByNoLoadUntilTheButtonIsPressed) {
  AdsWorld w;
  w.Notify(AdEvent::FailedToLoad);
  for (int i = 0; i < 30; ++i) w.Frame();
  EXPECT_EQ(engine::Log::TakeCaptured(), (std::vector<std::string>{"info: OnAdFailedToLoad"}));
  EXPECT_EQ(w.ads->loadRequests(), 1);
  w.component->ShowRewardAd();
  EXPECT_EQ(w.ads->loadRequests(), 2);
}

TEST(Ads, AFloodOfNoticesIsBoundedAndTheDropIsLogged) {
  AdsWorld w;
  const std::size_t sent = Ads::kQueueCapacity + 36;
  for (std::size_t i = 0; i < sent; ++i) w.ads->Inject(AdEvent::Opening);
  ASSERT_TRUE(w.ads->WaitDelivered());
  w.Frame();
  auto lines = engine::Log::TakeCaptured();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "info: OnAdOpening"), static_cast<long>(Ads::kQueueCapacity));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.find("36 notices from the provider were dropped") != std::string::npos;
                          }),
            1);
  w.Notify(AdEvent::Rewarded);
  w.Frame();
  EXPECT_EQ(w.db->cash, 8) << "the queue takes notices again once it has room";
}

// Rewards sent from other threads while the main thread runs frames: every one is paid, on
// the main thread, with nothing lost (run under ThreadSanitizer by ./test).
TEST(AdsHandoff, NoticesFromOtherThreadsArePaidOnTheMainThreadWhileFramesRun) {
  AdsWorld w;
  constexpr int kBatches = 20, kBatch = 10;
  std::atomic<int> paid{0};
  std::thread sender([&] {
    for (int b = 0; b < kBatches; ++b) {
      for (int i = 0; i < kBatch; ++i) w.ads->Inject(AdEvent::Rewarded);
      // Within the queue's room: wait until the main thread has paid this batch.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (paid.load() < (b + 1) * kBatch && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (paid.load() < kBatches * kBatch && std::chrono::steady_clock::now() < until) {
    w.Frame();
    paid.store(w.db->cash - 7);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  sender.join();
  EXPECT_EQ(w.db->cash, 7 + kBatches * kBatch);
  EXPECT_EQ(w.storedCash(), 7 + kBatches * kBatch);
}

}  // namespace
