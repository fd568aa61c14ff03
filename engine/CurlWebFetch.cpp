#include "engine/CurlWebFetch.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace engine {

struct CurlWebFetch::Transfer {
  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
  }
  CURL* easy = nullptr;
  Done done;
  std::string body;
  WebResult result;
  std::size_t maxBody = 0;
  bool tooLarge = false;
  bool configured = false;  // the options below are set on `easy`
  std::string url;          // the address set on `easy`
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

void Clear(WebResult& r) {
  r.ok = false;
  r.status = 0;
  r.body.clear();
  r.error.clear();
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
  for (auto& t : running_) curl_multi_remove_handle(multi_, t->easy);
  running_.clear();
  failedEarly_.clear();
  spare_.clear();
  curl_multi_cleanup(multi_);
}

void CurlWebFetch::Get(const std::string& url, Done done) {
  std::unique_ptr<Transfer> transfer;
  if (!spare_.empty()) {
    transfer = std::move(spare_.back());
    spare_.pop_back();
  } else {
    transfer = std::make_unique<Transfer>();
    transfer->easy = curl_easy_init();
  }
  transfer->done = std::move(done);
  transfer->body.clear();
  transfer->maxBody = options_.maxBody;
  transfer->tooLarge = false;
  transfer->errorBuffer[0] = '\0';
  Clear(transfer->result);
  CURL* easy = transfer->easy;
  if (easy == nullptr) {
    transfer->result.error.assign("could not start the request");
    failedEarly_.push_back(std::move(transfer));
    return;
  }

  // A kept handle keeps its options from its last request (they are the same for every
  // request): only a new address is set. Resetting and setting them all anew cost about a
  // fourteenth of a clock poll's CPU over a kept connection.
  if (!transfer->configured) {
    Configure(*transfer);
    transfer->configured = true;
  }
  if (transfer->url != url) {
    transfer->url = url;
    curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str());
  }

  if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
    transfer->result.error.assign("could not start the request");
    failedEarly_.push_back(std::move(transfer));
    return;
  }
  running_.push_back(std::move(transfer));
}

void CurlWebFetch::Configure(Transfer& transfer) const {
  CURL* easy = transfer.easy;
  // Only the address the settings name is asked: a redirect could lead anywhere, so none is
  // followed (a 3xx reply fails in Poll).
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(options_.connectTimeoutMs, options_.timeoutMs));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options_.timeoutMs);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "FactoryTown");
}

bool CurlWebFetch::Wait(int milliseconds) {
  // A request that could not start completes at the next Poll: nothing to wait for.
  if (running_.empty() || !failedEarly_.empty()) return false;
  return curl_multi_poll(multi_, nullptr, 0, milliseconds, nullptr) == CURLM_OK;
}

bool CurlWebFetch::Sleep(int milliseconds, int also) {
  curl_waitfd extra{also, CURL_WAIT_POLLIN, 0};
  if (curl_multi_poll(multi_, &extra, also >= 0 ? 1 : 0, milliseconds, nullptr) != CURLM_OK) return false;
  return also >= 0 && (extra.revents & CURL_WAIT_POLLIN) != 0;
}

void CurlWebFetch::Wake() {
  curl_multi_wakeup(multi_);
}

void CurlWebFetch::Poll() {
  // Taken out of the member for the pass: a callback that polls again finds it empty.
  Transfers ready = std::move(ready_);
  ready.clear();
  for (auto& t : failedEarly_) ready.push_back(std::move(t));
  failedEarly_.clear();

  if (!running_.empty()) {
    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      const CURLcode code = msg->data.result;
      auto it = std::find_if(running_.begin(), running_.end(), [easy](const auto& t) { return t->easy == easy; });
      if (it == running_.end()) continue;
      Transfer& t = **it;

      WebResult& result = t.result;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
      if (t.tooLarge) {
        result.error.assign("reply too large");
      } else if (code != CURLE_OK) {
        result.error = ErrorText(code, t.errorBuffer);
      } else if (result.status >= 300 && result.status < 400) {
        result.error = fmt::format("HTTP {}: redirect not followed", result.status);
      } else if (result.status >= 400) {
        result.error = fmt::format("HTTP {}", result.status);
      } else {
        result.ok = true;
        result.body.swap(t.body);  // the buffers take turns, keeping their storage
      }
      curl_multi_remove_handle(multi_, easy);
      ready.push_back(std::move(*it));
      running_.erase(it);
    }
  }

  // Callbacks run only after curl is left alone: they may start new requests.
  for (auto& t : ready) {
    if (t->done) t->done(t->result);
  }
  for (auto& t : ready) {
    t->done = nullptr;  // what the callback held goes now
    if (t->easy && spare_.size() < kSpare) spare_.push_back(std::move(t));
  }
  ready.clear();
  ready_ = std::move(ready);
}

}  // namespace engine
