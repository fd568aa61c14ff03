#include "engine/LateWebFetch.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/CurlLibrary.h"

namespace engine {

namespace {

// The longest the thread sleeps with nothing to wake it for (a request asked wakes it).
constexpr int kLongestSleepMs = 60'000;
// The longest wait a request may be asked for later: a year.
constexpr double kLongestDelay = 365.0 * 86400;

}  // namespace

LateWebFetch::LateWebFetch(CurlWebFetchOptions options) : options_(std::move(options)) {}

LateWebFetch::~LateWebFetch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    WakeWorker();
  }
  // Transfers in flight are dropped without their callbacks: their owners may be gone.
  if (worker_.joinable()) worker_.join();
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
  ++askedCount_;
  WakeWorker();
  // Without the library it fails at the next Poll, which the loop then comes back for.
  if (!failure_.empty() && wake_) wake_();
}

void LateWebFetch::WakeWorker() {
  if (onCurl_)
    curl_->Wake();
  else
    workerSignal_.notify_one();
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
  while (!stop_) {
    // The requests that are due start in the order asked; the others wait for their time.
    const Clock::time_point now = Clock::now();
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
    if (stop_) break;
    // A request asked from here on ends the sleep, as does the next one falling due.
    if (curl->inFlight() == 0) {
      // Nothing on the wire: a plain wait, which a request asked ends.
      const unsigned seen = askedCount_;
      const auto asked = [&] { return stop_ || askedCount_ != seen; };
      if (next == Clock::time_point::max())
        workerSignal_.wait(lock, asked);
      else
        workerSignal_.wait_until(lock, next, asked);
      continue;
    }
    int sleepMs = kLongestSleepMs;
    if (next != Clock::time_point::max()) {
      const double until = std::chrono::duration<double, std::milli>(next - Clock::now()).count();
      sleepMs = static_cast<int>(std::clamp(std::ceil(until), 0.0, double(kLongestSleepMs)));
    }
    // Curl's wake is kept until its next sleep: one made before this sleep starts ends it.
    onCurl_ = true;
    lock.unlock();
    curl->Sleep(sleepMs);
    lock.lock();
    onCurl_ = false;
  }
  curl_ = nullptr;
}

}  // namespace engine
