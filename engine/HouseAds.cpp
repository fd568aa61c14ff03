/*
 * Plays an ad network on a worker thread: callers queue notices with a due time, and Run takes
 * them out in time order, applies their state change and calls the listener. The state shared
 * between threads is guarded by mutex_, which is not recursive, so LoadRewarded and ShowRewarded
 * unlock before Schedule locks it again. wake_ tells the worker of a new notice or the stop, and
 * idle_ tells WaitDelivered that a listener call has ended.
 */
#include "engine/HouseAds.h"

#include <fmt/format.h>

#include "engine/Log.h"

namespace engine {

namespace {

std::chrono::steady_clock::duration Seconds(double s) {
  // Written as a negation so that NaN also gives zero, as negative values do.
  if (!(s > 0)) return std::chrono::steady_clock::duration::zero();
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

HouseAds::HouseAds(double countdownSeconds, double loadDelaySeconds)
    : countdown_(Seconds(countdownSeconds)), loadDelay_(Seconds(loadDelaySeconds)), worker_([this] { Run(); }) {}

// Notices still queued are dropped, but join waits for a listener call in progress. The provider
// must therefore not be destroyed from its own listener.
HouseAds::~HouseAds() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void HouseAds::Initialize(const std::string& appId) {
  std::lock_guard lock(mutex_);
  appId_ = appId;
}

void HouseAds::CreateBanner(const std::string& /*unitId*/) {
  std::lock_guard lock(mutex_);
  bannerCreated_ = true;
}

void HouseAds::LoadBanner() {
  std::lock_guard lock(mutex_);
  // Our own banner needs no network: it is ready as soon as it is asked for.
  if (bannerCreated_) bannerLoaded_ = true;
}

void HouseAds::ShowBanner() {
  std::lock_guard lock(mutex_);
  bannerShowRequested_ = true;
}

// The show request is remembered, so ShowBanner may come before LoadBanner.
bool HouseAds::bannerShown() const {
  std::lock_guard lock(mutex_);
  return bannerShowRequested_ && bannerLoaded_;
}

bool HouseAds::bannerCreated() const {
  std::lock_guard lock(mutex_);
  return bannerCreated_;
}

bool HouseAds::bannerLoaded() const {
  std::lock_guard lock(mutex_);
  return bannerLoaded_;
}

void HouseAds::LoadRewarded(const std::string& unitId) {
  std::unique_lock lock(mutex_);
  rewardedUnit_ = unitId;
  ++loadRequests_;
  // One load at a time, and none while a video waits or plays: repeated presses of an
  // unloaded ad button must not pile up Loaded notices.
  if (!automatic_ || loading_ || loaded_ || watching_) return;
  // Set before unlocking, so that a second call made before Loaded arrives is turned away above.
  loading_ = true;
  lock.unlock();
  Schedule(Clock::now() + loadDelay_, Make(AdEvent::Loaded), true);
}

bool HouseAds::IsRewardedLoaded() const {
  std::lock_guard lock(mutex_);
  return loaded_;
}

void HouseAds::ShowRewarded() {
  std::unique_lock lock(mutex_);
  ++showRequests_;
  if (!loaded_ || watching_) {
    lock.unlock();
    Log::Warning("house ads: no rewarded video is loaded");
    return;
  }
  // The video is used up here, not when Opening is delivered, so a second call right after is
  // refused.
  loaded_ = false;
  watching_ = true;
  if (!automatic_) return;
  auto now = Clock::now();
  countdownRunning_ = true;
  watchEnd_ = now + countdown_;
  auto end = watchEnd_;
  lock.unlock();
  // Even with a countdown of zero, when all four notices share one due time, they arrive in the
  // order queued here.
  Schedule(now, Make(AdEvent::Opening), true);
  Schedule(now, Make(AdEvent::Started), true);
  Schedule(end, Make(AdEvent::Rewarded), true);
  Schedule(end, Make(AdEvent::Closed), true);
}

void HouseAds::SetRewardedListener(Listener l) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(l);
}

bool HouseAds::watching() const {
  std::lock_guard lock(mutex_);
  return watching_;
}

double HouseAds::secondsLeft() const {
  std::lock_guard lock(mutex_);
  if (!watching_) return 0;
  if (!countdownRunning_) return std::chrono::duration<double>(countdown_).count();
  auto left = std::chrono::duration<double>(watchEnd_ - Clock::now()).count();
  return left > 0 ? left : 0;
}

void HouseAds::Inject(AdEvent event, const std::string& message) {
  Schedule(Clock::now(), Make(event, message), false);
}

void HouseAds::SetAutomatic(bool on) {
  std::lock_guard lock(mutex_);
  automatic_ = on;
  if (on) return;
  for (auto it = pending_.begin(); it != pending_.end();) {
    it = it->second.automatic ? pending_.erase(it) : std::next(it);
  }
  // The Loaded notice that would have cleared this may just have been dropped; left true, it would
  // block later automatic loads.
  loading_ = false;
  // watching_ stays as it is: a video in play now needs an injected Closed to end.
  countdownRunning_ = false;
}

int HouseAds::loadRequests() const {
  std::lock_guard lock(mutex_);
  return loadRequests_;
}

int HouseAds::showRequests() const {
  std::lock_guard lock(mutex_);
  return showRequests_;
}

void HouseAds::Schedule(Clock::time_point when, AdNotice notice, bool automatic) {
  {
    std::lock_guard lock(mutex_);
    pending_.emplace(when, Pending{std::move(notice), automatic});
  }
  // The worker may be asleep until a later notice is due, and the new one may come sooner.
  wake_.notify_all();
}

AdNotice HouseAds::Make(AdEvent event, const std::string& message) {
  AdNotice n;
  n.event = event;
  n.message = message;
  if (event == AdEvent::Rewarded) {
    n.rewardType = "Reward";
    n.rewardAmount = 1;
  }
  return n;
}

void HouseAds::Apply(const AdNotice& notice) {
  switch (notice.event) {
    case AdEvent::Loaded:
      loading_ = false;
      loaded_ = true;
      break;
    case AdEvent::FailedToLoad:
      loading_ = false;
      loaded_ = false;
      break;
    case AdEvent::Opening:
    case AdEvent::Started:
      loaded_ = false;
      watching_ = true;
      break;
    case AdEvent::Closed:
      watching_ = false;
      countdownRunning_ = false;
      break;
    case AdEvent::Rewarded:
    case AdEvent::LeftApplication:
      break;
  }
}

void HouseAds::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (pending_.empty()) {
      // A wake-up proves nothing by itself, so the loop tests stop_ and the queue afresh.
      wake_.wait(lock);
      continue;
    }
    auto due = pending_.begin()->first;
    if (Clock::now() < due) {
      wake_.wait_until(lock, due);
      continue;
    }
    AdNotice notice = std::move(pending_.begin()->second.notice);
    pending_.erase(pending_.begin());
    // State changes before the listener hears of it: in a Closed handler watching_ is already
    // false, so its LoadRewarded is not refused for that reason.
    Apply(notice);
    Listener listener = listener_;
    // The notice has left the queue by now; without this flag WaitDelivered could return while the
    // listener still runs.
    delivering_ = true;
    // The listener runs unlocked: the game's handlers call back into the provider (a Closed
    // handler loads the next video).
    lock.unlock();
    if (listener) listener(notice);
    lock.lock();
    delivering_ = false;
    idle_.notify_all();
  }
}

// False means the limit passed first. Called from the listener itself it would wait out the limit,
// as delivering_ stays true until the listener returns.
bool HouseAds::WaitDelivered(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] {
    return stop_ || (!delivering_ && (pending_.empty() || pending_.begin()->first > Clock::now()));
  });
}

}  // namespace engine
