#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/CurlWebFetch.h"
#include "engine/WebFetch.h"

namespace engine {

// The window's web fetch: libcurl loaded, and every transfer run, on a thread of its own.
// The loop then wakes for a reply only when it is there (through the wake set by WakeWith)
// and never to send a request: a request asked for later (GetAfter) is started by that
// thread when it falls due. Replies still reach their callbacks on the loop's thread, in
// Poll.
//
// The thread starts at the second Poll (the frame after the first), once the window has
// opened and shown its first frame: loaded before, the library would hold up the start
// (the threads that load libraries take turns at the dynamic loader). Requests made
// meanwhile wait and start once it has loaded, in the order they were made; without the
// library each fails at a Poll as one that could not start.
//
// The thread sleeps in curl's wait, also with nothing on the wire, beside a timer set for
// the earliest request asked while it sleeps: asking for a request later sets that timer
// and leaves the thread asleep, so each request costs it two wakes (to send it when due,
// to take the reply), and a request due now wakes it at once.
class LateWebFetch : public WebFetch {
 public:
  explicit LateWebFetch(CurlWebFetchOptions options = {});
  ~LateWebFetch() override;
  LateWebFetch(const LateWebFetch&) = delete;
  LateWebFetch& operator=(const LateWebFetch&) = delete;

  void Get(const std::string& url, Done done) override;
  void Poll() override;
  std::size_t inFlight() const override { return inFlight_; }
  // Sleeps until a reply is ready for Poll or `milliseconds` pass; false at once with
  // nothing in flight.
  bool Wait(int milliseconds) override;
  bool delays() const override { return true; }
  void GetAfter(double seconds, const std::string& url, Done done) override;
  bool WakeWith(std::function<void()> wake) override;

 private:
  using Clock = std::chrono::steady_clock;
  // One request from its Get to its callback; kept for the next one with its storage.
  struct Request {
    std::string url;
    Done done;
    Clock::time_point due;
    WebResult result;
  };
  void Work();
  // Under mutex_: ends the thread's sleep in curl now, or its next one at once.
  void WakeWorker();
  // Under mutex_: sets the timer to ring at `at` (Clock::time_point::max(): never); false
  // where there is no timer.
  bool SetTimer(Clock::time_point at);
  // Under mutex_: replies are waiting for Poll.
  bool News() const { return !answered_.empty() || !failure_.empty(); }

  CurlWebFetchOptions options_;
  // A timerfd on the steady clock, which the thread sleeps beside; -1 where none could be made.
  const int timer_;
  std::thread worker_;
  int polls_ = 0;  // until the thread starts
  std::size_t inFlight_ = 0;
  // The loop's thread only: every request made so far, and those free for the next.
  std::vector<std::unique_ptr<Request>> requests_;
  std::vector<Request*> free_;
  std::vector<Request*> taken_;  // Poll's, kept for its storage

  mutable std::mutex mutex_;  // guards what follows
  std::condition_variable answeredSignal_;
  std::vector<Request*> asked_;                         // for the thread, in the order asked
  std::vector<Request*> answered_;                      // for Poll
  std::string failure_;                                 // why the library could not load
  CurlWebFetch* curl_ = nullptr;                        // the thread's, while it runs
  bool onCurl_ = false;                                 // the thread sleeps in curl_
  Clock::time_point rings_ = Clock::time_point::max();  // when timer_ rings; max: not set
  std::function<void()> wake_;
  bool stop_ = false;
};

}  // namespace engine
