#pragma once

#include <functional>
#include <string>

namespace engine {

enum class AdEvent { Loaded, FailedToLoad, Opening, Started, Rewarded, Closed, LeftApplication };

struct AdNotice {
  AdEvent event = AdEvent::Loaded;
  std::string message;     // failure reason
  std::string rewardType;  // with Rewarded
  double rewardAmount = 0;
};

// An advertising network: a bottom banner and rewarded videos. Rewarded-video notices
// arrive on a thread of the provider's own; the receiver hands them to the main thread.
class AdProvider {
 public:
  using Listener = std::function<void(const AdNotice&)>;
  virtual ~AdProvider() = default;
  virtual void Initialize(const std::string& appId) = 0;
  virtual void CreateBanner(const std::string& unitId) = 0;
  virtual void LoadBanner() = 0;
  virtual void ShowBanner() = 0;
  virtual bool bannerShown() const = 0;
  virtual void LoadRewarded(const std::string& unitId) = 0;
  virtual bool IsRewardedLoaded() const = 0;
  virtual void ShowRewarded() = 0;
  virtual void SetRewardedListener(Listener l) = 0;
  // While a video plays (from showing it to its Closed notice), and the seconds left of
  // it; the window draws the video over the game and keeps the player's taps from it.
  virtual bool watching() const { return false; }
  virtual double secondsLeft() const { return 0; }
};

}  // namespace engine
