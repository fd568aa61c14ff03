#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "core/BannerAd.h"
#include "engine/Ads.h"
#include "engine/Component.h"

class Database;
class GameManager;

// The banner along the bottom and the rewarded videos that pay 1 cash each. The provider
// reports on a thread of its own; the notices wait in a locked queue of fixed size and the
// handlers run on the main thread, once per frame, in arrival order.
class Ads : public engine::ComponentOf<Ads>, public BannerAd {
 public:
  static constexpr const char* kType = "Ads";
  // More notices than a frame can plausibly see: a flooding provider loses the excess
  // (logged) instead of growing the queue without end.
  static constexpr std::size_t kQueueCapacity = 64;

  Ads();

  GameManager* gm = nullptr;
  Database* db = nullptr;
  bool bannerView = false;  // the banner was created (only while package_Ads is 0)
  engine::AdProvider* ad = nullptr;
  std::string mBannerView_Key;
  std::string mRewardAd_Key;
  std::string appId;
  float fFixedResoulutionHeight = 720;
  float fdpHeight = 50;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void ShowBannerAd() override;
  void ShowRewardAd();

  void OnAdLoaded();
  void OnAdFailedToLoad();
  void OnAdOpening();
  void OnAdStarted();
  void OnAdRewarded();
  void OnAdClosed();
  void OnAdLeavingApplication();

  // Runs the queued notices' handlers; the per-frame step calls it.
  void HandleQueued();

 private:
  // Shared with the provider's listener, which may still hold it while this component goes.
  struct Queue {
    std::mutex mutex;
    std::array<engine::AdEvent, kQueueCapacity> events{};
    std::size_t head = 0, size = 0;
    std::size_t dropped = 0;
    void Push(engine::AdEvent e);
  };

  void LoadVideo();
  void Handle(engine::AdEvent e);

  std::shared_ptr<Queue> queue_;
};
