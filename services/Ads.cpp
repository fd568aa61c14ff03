#include "services/Ads.h"

#include <fmt/format.h>

#include "core/Database.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"

Ads::Ads() {
  Bind("ShowBannerAd", &Ads::ShowBannerAd);
  Bind("ShowRewardAd", &Ads::ShowRewardAd);
}

void Ads::Queue::Push(engine::AdEvent e) {
  std::lock_guard lock(mutex);
  if (size == events.size()) {
    ++dropped;
    return;
  }
  events[(head + size) % events.size()] = e;
  ++size;
}

void Ads::Awake() {
  // The save's values and the game manager sit on this object.
  if (!db) db = gameObject().GetComponent<Database>();
  if (!gm) gm = gameObject().GetComponent<GameManager>();
  ad = &engine().ads();
  // The banner only while the ads have not been bought away.
  if (db && db->package_Ads == 0) {
    ad->CreateBanner(mBannerView_Key);
    ad->LoadBanner();
    bannerView = true;
  }
  // Rewarded-ad notices arrive on the provider's thread; they are queued for the frame.
  ad->Initialize(appId);
  queue_ = std::make_shared<Queue>();
  ad->SetRewardedListener([q = queue_](const engine::AdNotice& n) { q->Push(n.event); });
  LoadVideo();
}

void Ads::OnDestroy() {
  if (ad) ad->SetRewardedListener(nullptr);
}

void Ads::LoadVideo() {
  if (ad) ad->LoadRewarded(mRewardAd_Key);
}

void Ads::ShowBannerAd() {
  if (ad) ad->ShowBanner();
  if (gm) gm->isAdsBannerSet = true;
}

void Ads::ShowRewardAd() {
  if (!ad) return;
  if (ad->IsRewardedLoaded()) {
    engine::Log::Info("View Ad");
    ad->ShowRewarded();
  } else {
    engine::Log::Info("Ad is Not Loaded");
    LoadVideo();
  }
}

void Ads::Update() {
  HandleQueued();
}

void Ads::HandleQueued() {
  if (!queue_) return;
  // Taken one at a time, so that a handler never runs with the lock held.
  for (;;) {
    engine::AdEvent e{};
    bool have = false;
    std::size_t dropped = 0;
    {
      std::lock_guard lock(queue_->mutex);
      std::swap(dropped, queue_->dropped);
      if (queue_->size > 0) {
        e = queue_->events[queue_->head];
        queue_->head = (queue_->head + 1) % queue_->events.size();
        --queue_->size;
        have = true;
      }
    }
    if (dropped > 0)
      engine::Log::Warning(
          fmt::format("ads: {} notices from the provider were dropped: more than {} arrived within a frame", dropped,
                      kQueueCapacity));
    if (!have) return;
    Handle(e);
  }
}

void Ads::Handle(engine::AdEvent e) {
  using engine::AdEvent;
  switch (e) {
    case AdEvent::Loaded:
      return OnAdLoaded();
    case AdEvent::FailedToLoad:
      return OnAdFailedToLoad();
    case AdEvent::Opening:
      return OnAdOpening();
    case AdEvent::Started:
      return OnAdStarted();
    case AdEvent::Rewarded:
      return OnAdRewarded();
    case AdEvent::Closed:
      return OnAdClosed();
    case AdEvent::LeftApplication:
      return OnAdLeavingApplication();
  }
}

void Ads::OnAdLoaded() {
  engine::Log::Info("OnAdLoaded");
}

void Ads::OnAdFailedToLoad() {
  engine::Log::Info("OnAdFailedToLoad");
}

void Ads::OnAdOpening() {
  engine::Log::Info("OnAdOpening");
}

void Ads::OnAdStarted() {
  engine::Log::Info("OnAdStarted");
}

void Ads::OnAdRewarded() {
  engine::Log::Info("OnAdRewarded");
  if (!db) return;
  db->cash += 1;
  // Paid money is written at once, not only by the next per-frame save.
  db->DataSave();
}

void Ads::OnAdClosed() {
  engine::Log::Info("OnAdClosed");
  LoadVideo();
}

void Ads::OnAdLeavingApplication() {
  engine::Log::Info("OnAdLeavingApplication");
}
