#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/WebFetch.h"

namespace engine {

struct CurlWebFetchOptions {
  long timeoutMs = 15000;        // whole transfer; a server that never answers is caught only by this
  long connectTimeoutMs = 5000;  // capped by timeoutMs
  std::string caFile;            // extra trust anchor for our own certificate; empty: the system bundle
  std::size_t maxBody = 64 * 1024;
};

// WebFetch over libcurl's multi interface: Poll() advances every transfer by one
// non-blocking curl_multi_perform and runs the callbacks of finished ones. Finished
// transfers are kept with their easy handles, options and buffers for the next requests, so
// a steady cycle of requests allocates nothing on our side; the multi handle keeps the
// connections, so a server that keeps them open is asked again over the same one.
class CurlWebFetch : public WebFetch {
 public:
  explicit CurlWebFetch(CurlWebFetchOptions options = {});
  ~CurlWebFetch() override;
  CurlWebFetch(const CurlWebFetch&) = delete;
  CurlWebFetch& operator=(const CurlWebFetch&) = delete;

  void Get(const std::string& url, Done done) override;
  void Poll() override;
  std::size_t inFlight() const override { return running_.size() + failedEarly_.size(); }
  bool Wait(int milliseconds) override;
  // Sleeps until a transfer has news, Wake is called, `also` (a descriptor, or -1 for
  // none) can be read or `milliseconds` pass, also with nothing in flight; for a thread that
  // runs this fetcher and takes requests from others. True when `also` can be read.
  bool Sleep(int milliseconds, int also = -1);
  // Ends a Sleep now or the next one at once; the one call that other threads may make.
  void Wake();

 private:
  struct Transfer;
  using Transfers = std::vector<std::unique_ptr<Transfer>>;
  static std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user);
  // The options every request has, set once on a new easy handle.
  void Configure(Transfer& transfer) const;
  static constexpr std::size_t kSpare = 4;

  CurlWebFetchOptions options_;
  CURLM* multi_ = nullptr;
  Transfers running_;  // added to the multi handle
  // Requests that could not even start; they still complete in Poll, never inside Get.
  Transfers failedEarly_;
  Transfers ready_;  // kept for its storage between polls
  Transfers spare_;
};

}  // namespace engine
