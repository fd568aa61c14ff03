#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/WebFetch.h"

namespace engine {

// A WebFetch with scripted answers, for tests and the headless driver. Each URL has one
// route (a reply, a lasting failure, a hang or a handler); one-shot failures queue on top.
// Answers arrive in Poll, never inside Get, after delayFrames polls (1: the next Poll).
// Once warm, a steady cycle of requests and replies allocates nothing: requests, replies
// and the log reuse their storage.
class FakeWebFetch : public WebFetch {
 public:
  // Fills in the reply, which comes cleared but with the storage of earlier replies.
  using Handler = std::function<void(WebResult& reply)>;

  void Reply(const std::string& url, std::string body);
  // The next request to url fails with error; with always, every request from now on.
  void Fail(const std::string& url, std::string error, bool always = false);
  // Requests to url stay in flight until another route is set for it.
  void Hang(const std::string& url);
  // The handler answers each request to url when it completes.
  void Serve(const std::string& url, Handler handler);
  void SetDelayFrames(int frames) { delayFrames_ = frames < 1 ? 1 : frames; }

  void Get(const std::string& url, Done done) override;
  void Poll() override;
  std::size_t inFlight() const override { return pending_.size(); }

  // The last kKeptRequests requested URLs, in order.
  std::vector<std::string> requests() const;
  static constexpr std::size_t kKeptRequests = 256;
  // Requests made so far.
  std::uint64_t requestCount() const { return asked_; }

 private:
  struct Route {
    enum class Kind { reply, fail, hang, serve } kind = Kind::reply;
    std::string text;  // the body or the error
    Handler handler;
  };
  struct Pending {
    std::string url;
    Done done;
    int framesLeft = 1;
    bool failNow = false;  // claimed a one-shot failure when it was sent
    std::string error;
  };

  void Answer(const Pending& request, WebResult& out);
  void Record(const std::string& url);

  std::map<std::string, Route> routes_;
  std::map<std::string, std::deque<std::string>> nextFailures_;
  std::vector<Pending> pending_;
  std::vector<Pending> due_, spare_;  // kept for their storage between polls
  std::vector<WebResult> results_;
  // The request log: the URLs asked for, each once, and the last kKeptRequests requests as
  // indexes into them, a ring.
  std::vector<std::string> urls_;
  std::array<std::uint32_t, kKeptRequests> log_{};
  std::uint64_t asked_ = 0;
  int delayFrames_ = 1;
};

}  // namespace engine
