#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Ads.h"

namespace engine {

// The built-in advertising provider: our own banner and a rewarded "video" that is a
// countdown panel. Like a network SDK it delivers every rewarded notice on a thread of its
// own; the game hands them to the main thread.
//
// Automatic flow: LoadRewarded → Loaded after `loadDelaySeconds`; ShowRewarded on a loaded
// video → Opening, Started, and `countdownSeconds` later Rewarded ("Reward", 1) and Closed.
// With SetAutomatic(false) nothing arrives on its own: the headless driver and tests deliver
// each notice with Inject.
class HouseAds : public AdProvider {
 public:
  explicit HouseAds(double countdownSeconds = 5.0, double loadDelaySeconds = 0.5);
  ~HouseAds() override;
  HouseAds(const HouseAds&) = delete;
  HouseAds& operator=(const HouseAds&) = delete;

  void Initialize(const std::string& appId) override;
  void CreateBanner(const std::string& unitId) override;
  void LoadBanner() override;
  void ShowBanner() override;
  bool bannerShown() const override;
  bool bannerCreated() const;
  bool bannerLoaded() const;

  void LoadRewarded(const std::string& unitId) override;
  bool IsRewardedLoaded() const override;
  // Shows the loaded video; without one it logs and does nothing, as a network SDK would.
  void ShowRewarded() override;
  void SetRewardedListener(Listener l) override;

  // While a video plays (from ShowRewarded to its Closed notice): the game draws the panel.
  bool watching() const override;
  // Whole countdown while waiting in manual mode; 0 once it has run out.
  double secondsLeft() const override;

  // Delivers one notice on the worker thread, with the state change it implies (Loaded
  // makes a video available, Closed ends the watching). Rewarded carries "Reward" and 1.
  void Inject(AdEvent event, const std::string& message = {});
  // Off: no delayed Loaded and no countdown; pending automatic notices are dropped.
  void SetAutomatic(bool on);

  // Blocks until every notice due by now has reached the listener (at most `limit`), so
  // that a script's injected notice is in the game's hands before its next frame.
  bool WaitDelivered(std::chrono::milliseconds limit = std::chrono::milliseconds(2000));
  int loadRequests() const;
  int showRequests() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Pending {
    AdNotice notice;
    bool automatic = false;
  };

  void Schedule(Clock::time_point when, AdNotice notice, bool automatic);
  static AdNotice Make(AdEvent event, const std::string& message = {});
  void Apply(const AdNotice& notice);  // state change on delivery; mutex held
  void Run();

  const Clock::duration countdown_;
  const Clock::duration loadDelay_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool delivering_ = false;
  // Ordered by due time; equal times keep their insertion order.
  std::multimap<Clock::time_point, Pending> pending_;
  Listener listener_;
  bool stop_ = false;
  bool automatic_ = true;
  bool bannerCreated_ = false;
  bool bannerLoaded_ = false;
  bool bannerShowRequested_ = false;
  bool loaded_ = false;
  bool loading_ = false;
  bool watching_ = false;
  bool countdownRunning_ = false;
  Clock::time_point watchEnd_{};
  int loadRequests_ = 0;
  int showRequests_ = 0;
  std::string appId_;
  std::string rewardedUnit_;

  std::thread worker_;  // last: starts after every field above is ready
};

}  // namespace engine
