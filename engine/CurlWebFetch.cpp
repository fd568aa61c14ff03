#include "engine/CurlWebFetch.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace engine {

struct CurlWebFetch::Transfer {
  CURL* easy = nullptr;
  Done done;
  std::string body;
  std::size_t maxBody = 0;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

// The cap lives here because CURLOPT_MAXFILESIZE ignores replies without a Content-Length.
std::size_t CurlWebFetch::WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (transfer->body.size() + n > transfer->maxBody) {
    transfer->tooLarge = true;
    return CURL_WRITEFUNC_ERROR;
  }
  transfer->body.append(data, n);
  return n;
}

namespace {

WebResult StartFailure() {
  WebResult r;
  r.error = "could not start the request";
  return r;
}

std::string ErrorText(CURLcode code, const char* detail) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return "timed out";
    case CURLE_COULDNT_CONNECT:
      return "could not connect";
    case CURLE_COULDNT_RESOLVE_HOST:
      return "could not resolve host";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "unsupported protocol";
    case CURLE_URL_MALFORMAT:
      return "bad URL";
    default:
      // TLS and the rarer failures: curl's own detail names the cause (e.g. an untrusted certificate).
      return detail[0] != '\0' ? std::string(detail) : std::string(curl_easy_strerror(code));
  }
}

}  // namespace

CurlWebFetch::CurlWebFetch(CurlWebFetchOptions options) : options_(std::move(options)) {
  static std::once_flag globalInit;
  std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
  if (multi_ == nullptr) throw std::runtime_error("curl_multi_init failed");
}

CurlWebFetch::~CurlWebFetch() {
  // In-flight transfers are dropped without running their callbacks: their owners may be gone.
  for (auto& [easy, transfer] : transfers_) {
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);
  }
  transfers_.clear();
  curl_multi_cleanup(multi_);
}

void CurlWebFetch::Get(const std::string& url, Done done) {
  CURL* easy = curl_easy_init();
  if (easy == nullptr) {
    failedEarly_.push_back({std::move(done), StartFailure()});
    return;
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->easy = easy;
  transfer->done = std::move(done);
  transfer->maxBody = options_.maxBody;

  // A redirect may not leave the original scheme's safety: https stays https.
  const bool https = url.rfind("https://", 0) == 0;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(options_.connectTimeoutMs, options_.timeoutMs));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options_.timeoutMs);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "FactoryTown");

  if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    failedEarly_.push_back({std::move(transfer->done), StartFailure()});
    return;
  }
  transfers_.emplace(easy, std::move(transfer));
}

void CurlWebFetch::Poll() {
  std::vector<Finished> finished;
  finished.swap(failedEarly_);

  if (!transfers_.empty()) {
    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      const CURLcode code = msg->data.result;
      auto it = transfers_.find(easy);
      if (it == transfers_.end()) continue;
      Transfer& t = *it->second;

      WebResult result;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
      if (t.tooLarge) {
        result.error = "reply too large";
      } else if (code != CURLE_OK) {
        result.error = ErrorText(code, t.errorBuffer);
      } else if (result.status >= 400) {
        result.error = fmt::format("HTTP {}", result.status);
      } else {
        result.ok = true;
        result.body = std::move(t.body);
      }
      finished.push_back({std::move(t.done), std::move(result)});
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
      transfers_.erase(it);
    }
  }

  // Callbacks run only after curl is left alone: they may start new requests.
  for (auto& f : finished) {
    if (f.done) f.done(f.result);
  }
}

}  // namespace engine
