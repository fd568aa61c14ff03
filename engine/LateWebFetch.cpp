#include "engine/LateWebFetch.h"

#include <chrono>

#include "engine/CurlLibrary.h"

namespace engine {

LateWebFetch::LateWebFetch(CurlWebFetchOptions options) : options_(std::move(options)) {}

LateWebFetch::~LateWebFetch() {
  if (loading_.joinable()) loading_.join();
}

void LateWebFetch::Get(const std::string& url, Done done) {
  if (curl_) {
    curl_->Get(url, std::move(done));
    return;
  }
  // Started, or failed, at a Poll: never inside Get.
  waiting_.emplace_back(url, std::move(done));
}

void LateWebFetch::Poll() {
  if (!curl_ && failure_.empty()) {
    // From the second poll on: the first frame is shown before anything starts (a thread
    // started while the sound library loads waits for the dynamic loader, for milliseconds).
    if (!loading_.joinable() && ++polls_ >= 2) {
      std::promise<std::string> done;
      loaded_ = done.get_future();
      loading_ = std::thread([done = std::move(done)]() mutable {
        std::string error;
        CurlLibrary::Load(error);
        done.set_value(std::move(error));
      });
    }
    if (loaded_.valid() && loaded_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) TakeOver();
  }
  if (curl_) {
    curl_->Poll();
    return;
  }
  if (failure_.empty()) return;
  // Without the library every request fails, as one that could not start.
  failing_.swap(waiting_);
  for (auto& [url, done] : failing_)
    if (done) done({false, 0, "", "could not start the request (" + failure_ + ")"});
  failing_.clear();
}

void LateWebFetch::TakeOver() {
  loading_.join();
  std::string error = loaded_.get();
  if (!error.empty()) {
    failure_ = std::move(error);
    return;
  }
  curl_ = std::make_unique<CurlWebFetch>(options_);
  for (auto& [url, done] : waiting_) curl_->Get(url, std::move(done));
  waiting_.clear();
  waiting_.shrink_to_fit();
}

std::size_t LateWebFetch::inFlight() const {
  return waiting_.size() + (curl_ ? curl_->inFlight() : 0);
}

bool LateWebFetch::Wait(int milliseconds) {
  if (curl_) return curl_->Wait(milliseconds);
  // Still loading: the load's end is the news (the next Poll starts what waits).
  if (waiting_.empty() || !failure_.empty() || !loaded_.valid()) return false;
  return loaded_.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready;
}

}  // namespace engine
