#include "engine/LateWebFetch.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/CurlLibrary.h"

namespace engine {

namespace {

// The longest the thread sleeps with nothing to wake it for (a request asked rings the
// timer, or wakes it where there is none).
constexpr int kLongestSleepMs = 60'000;
// The longest wait a request may be asked for later: a year.
constexpr double kLongestDelay = 365.0 * 86400;

}  // namespace

LateWebFetch::LateWebFetch(CurlWebFetchOptions options)
    // (The steady clock is the monotonic one: a time point of either is one of the other.)
    : options_(std::move(options)), timer_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {}

LateWebFetch::~LateWebFetch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    WakeWorker();
  }
  // Transfers in flight are dropped without their callbacks: their owners may be gone.
  if (worker_.joinable()) worker_.join();
  if (timer_ >= 0) close(timer_);
}

void LateWebFetch::Get(const std::string& url, Done done) {
  GetAfter(0, url, std::move(done));
}

void LateWebFetch::GetAfter(double seconds, const std::string& url, Done done) {
  Request* r = nullptr;
  if (!free_.empty()) {
    r = free_.back();
    free_.pop_back();
  } else {
    r = requests_.emplace_back(std::make_unique<Request>()).get();
  }
  r->url = url;
  r->done = std::move(done);
  // (Bounded, so that the time point cannot overflow.)
  const double wait = std::isfinite(seconds) ? std::clamp(seconds, 0.0, kLongestDelay) : 0.0;
  r->due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
  ++inFlight_;
  std::lock_guard lock(mutex_);
  asked_.push_back(r);
  // The thread wakes for those it has seen; one asked since, when the timer rings for it
  // (at once for one due now). Without the timer, every request asked wakes it.
  if (r->due < rings_ && !SetTimer(r->due)) WakeWorker();
  // Without the library it fails at the next Poll, which the loop then comes back for.
  if (!failure_.empty() && wake_) wake_();
}

void LateWebFetch::WakeWorker() {
  // Out of its sleep, the thread looks at what is asked before it sleeps again.
  if (onCurl_) curl_->Wake();
}

bool LateWebFetch::SetTimer(Clock::time_point at) {
  if (timer_ < 0) return false;
  itimerspec spec{};
  if (at != Clock::time_point::max()) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    // (A time of zero would unset the timer: the earliest it rings at is the clock's first tick.)
    spec.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    spec.it_value.tv_nsec = std::max<long>(static_cast<long>(ns % 1'000'000'000), spec.it_value.tv_sec > 0 ? 0 : 1);
  }
  // Setting it also takes back a ring not yet read.
  if (timerfd_settime(timer_, TFD_TIMER_ABSTIME, &spec, nullptr) != 0) return false;
  rings_ = at;
  return true;
}

bool LateWebFetch::WakeWith(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
  return true;
}

void LateWebFetch::Poll() {
  // From the second poll on: the first frame is shown before anything starts (a thread
  // started while the sound library loads waits for the dynamic loader, for milliseconds).
  if (!worker_.joinable() && ++polls_ >= 2) worker_ = std::thread([this] { Work(); });

  // Taken out of the member for the pass: a callback that polls again finds it empty.
  std::vector<Request*> taken = std::move(taken_);
  taken.clear();
  {
    std::lock_guard lock(mutex_);
    // Without the library every request fails, as one that could not start.
    if (!failure_.empty()) {
      for (Request* r : asked_) {
        r->result = {false, 0, "", "could not start the request (" + failure_ + ")"};
        answered_.push_back(r);
      }
      asked_.clear();
    }
    taken.swap(answered_);
  }
  for (Request* r : taken) {
    --inFlight_;
    Done done = std::move(r->done);
    r->done = nullptr;
    if (done) done(r->result);
    free_.push_back(r);
  }
  taken.clear();
  taken_ = std::move(taken);
}

bool LateWebFetch::Wait(int milliseconds) {
  if (inFlight_ == 0 || !worker_.joinable()) return false;
  std::unique_lock lock(mutex_);
  return answeredSignal_.wait_for(lock, std::chrono::milliseconds(std::max(0, milliseconds)),
                                  [this] { return News(); });
}

void LateWebFetch::Work() {
  std::string error;
  std::unique_ptr<CurlWebFetch> curl;
  if (CurlLibrary::Load(error)) {
    try {
      curl = std::make_unique<CurlWebFetch>(options_);
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  // Filled by the transfers' callbacks during the fetcher's Poll, on this thread.
  std::vector<Request*> starting, replied;
  starting.reserve(8);
  replied.reserve(8);

  std::unique_lock lock(mutex_);
  if (!curl) {
    failure_ = error.empty() ? "no web library" : error;
    answeredSignal_.notify_all();
    if (wake_) wake_();
    return;
  }
  curl_ = curl.get();
  bool rang = false;      // the timer woke the last sleep
  bool curlsTurn = true;  // curl's transfers may have news
  while (!stop_) {
    const Clock::time_point now = Clock::now();
    // A timer that has rung (or is about to) is unset: what it rang for is among the asked.
    if ((rang || rings_ <= now) && rings_ != Clock::time_point::max()) SetTimer(Clock::time_point::max());
    rang = false;
    // The requests that are due start in the order asked; the others wait for their time.
    Clock::time_point next = Clock::time_point::max();
    auto kept = asked_.begin();
    for (Request* r : asked_) {
      if (r->due <= now) {
        starting.push_back(r);
      } else {
        next = std::min(next, r->due);
        *kept++ = r;
      }
    }
    asked_.erase(kept, asked_.end());

    if (starting.empty() && !curlsTurn) {
      // The sleep: until curl has news, the next request seen here falls due, or the timer
      // rings for one asked from here on (or a wake for one where there is no timer).
      int sleepMs = kLongestSleepMs;
      if (next != Clock::time_point::max()) {
        const double until = std::chrono::duration<double, std::milli>(next - now).count();
        sleepMs = static_cast<int>(std::clamp(std::ceil(until), 0.0, double(kLongestSleepMs)));
      }
      // Curl's wake is kept until its next sleep: one made before this sleep starts ends it.
      onCurl_ = true;
      lock.unlock();
      rang = curl->Sleep(sleepMs, timer_);
      lock.lock();
      onCurl_ = false;
      curlsTurn = true;
      continue;
    }
    curlsTurn = false;
    lock.unlock();

    for (Request* r : starting)
      curl->Get(r->url, [r, &replied](const WebResult& result) {
        r->result = result;
        replied.push_back(r);
      });
    starting.clear();
    curl->Poll();

    lock.lock();
    if (!replied.empty()) {
      answered_.insert(answered_.end(), replied.begin(), replied.end());
      replied.clear();
      answeredSignal_.notify_all();
      if (wake_) wake_();
    }
    // What was asked meanwhile is looked at before the thread sleeps.
  }
  curl_ = nullptr;
}

}  // namespace engine
