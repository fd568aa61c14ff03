#pragma once

#include <functional>
#include <string>
#include <utility>

namespace engine {

struct WebResult {
  bool ok = false;
  long status = 0;    // HTTP status where one arrived
  std::string body;   // the reply body when ok
  std::string error;  // why it failed when not ok
};

// GET requests that complete later, on the main thread, in Poll(). Nothing blocks.
class WebFetch {
 public:
  using Done = std::function<void(const WebResult&)>;
  virtual ~WebFetch() = default;
  virtual void Get(const std::string& url, Done done) = 0;
  // Advances transfers and runs the callbacks of finished ones; once per frame.
  virtual void Poll() = 0;
  virtual std::size_t inFlight() const = 0;
  // Sleeps until a transfer in flight may have news (its socket has data) or `milliseconds`
  // pass, for a loop with nothing else to wait for. False, at once, where this fetcher
  // cannot be waited on or nothing is in flight.
  virtual bool Wait(int /*milliseconds*/) { return false; }

  // A fetcher that runs its transfers on a thread of its own: it waits out GetAfter's delay
  // itself, and calls the wake set here (from its thread) once a reply is ready for Poll, so
  // the loop sleeps until then instead of coming back to poll. Others keep the defaults.
  virtual bool delays() const { return false; }
  // Starts the request `seconds` from now (at once where delays() is false).
  virtual void GetAfter(double /*seconds*/, const std::string& url, Done done) { Get(url, std::move(done)); }
  // Set before the first Poll, cleared (empty) before what it wakes goes away; true where
  // this fetcher calls it, and the loop need not come back for a reply.
  virtual bool WakeWith(std::function<void()> /*wake*/) { return false; }
};

}  // namespace engine
