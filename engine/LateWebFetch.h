#pragma once

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/CurlWebFetch.h"
#include "engine/WebFetch.h"

namespace engine {

// The window's web fetch: a CurlWebFetch once libcurl has loaded, which starts on a thread
// of its own at the second Poll (the frame after the first), once the window has opened and
// shown its first frame: loaded before, it would hold up the start (the threads that load
// libraries take turns at the dynamic loader). Requests made meanwhile wait and start at the
// first Poll after it has loaded, in the order they were made.
class LateWebFetch : public WebFetch {
 public:
  explicit LateWebFetch(CurlWebFetchOptions options = {});
  ~LateWebFetch() override;
  LateWebFetch(const LateWebFetch&) = delete;
  LateWebFetch& operator=(const LateWebFetch&) = delete;

  void Get(const std::string& url, Done done) override;
  void Poll() override;
  std::size_t inFlight() const override;
  bool Wait(int milliseconds) override;

 private:
  // Takes over once the library has loaded: the web fetch made, the waiting requests
  // handed to it, or failed when the library could not load.
  void TakeOver();

  CurlWebFetchOptions options_;
  std::unique_ptr<CurlWebFetch> curl_;
  std::thread loading_;
  std::future<std::string> loaded_;  // the reason it could not load; empty when it did
  int polls_ = 0;                    // until the load starts
  std::string failure_;              // set once the library could not load
  std::vector<std::pair<std::string, Done>> waiting_;
  std::vector<std::pair<std::string, Done>> failing_;  // kept for its storage
};

}  // namespace engine
