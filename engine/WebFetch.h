#pragma once

#include <functional>
#include <string>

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
};

}  // namespace engine
