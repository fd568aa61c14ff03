#include "engine/FakeWebFetch.h"

#include <fmt/format.h>

namespace engine {

namespace {

WebResult Failure(std::string error) {
  WebResult r;
  r.error = std::move(error);
  return r;
}

}  // namespace

void FakeWebFetch::Reply(const std::string& url, std::string body) {
  routes_[url] = Route{Route::Kind::reply, std::move(body), {}};
}

void FakeWebFetch::Fail(const std::string& url, std::string error, bool always) {
  if (always) {
    routes_[url] = Route{Route::Kind::fail, std::move(error), {}};
  } else {
    nextFailures_[url].push_back(std::move(error));
  }
}

void FakeWebFetch::Hang(const std::string& url) {
  routes_[url] = Route{Route::Kind::hang, {}, {}};
}

void FakeWebFetch::Serve(const std::string& url, Handler handler) {
  routes_[url] = Route{Route::Kind::serve, {}, std::move(handler)};
}

void FakeWebFetch::Get(const std::string& url, Done done) {
  // A bounded record: a long headless run asks the clock every few seconds.
  if (requests_.size() >= kKeptRequests) requests_.erase(requests_.begin());
  requests_.push_back(url);
  Pending p{.url = url, .done = std::move(done), .framesLeft = delayFrames_, .failNow = false, .error = {}};
  if (auto it = nextFailures_.find(url); it != nextFailures_.end() && !it->second.empty()) {
    p.failNow = true;
    p.error = std::move(it->second.front());
    it->second.pop_front();
  }
  pending_.push_back(std::move(p));
}

WebResult FakeWebFetch::Answer(const Pending& request) {
  if (request.failNow) return Failure(request.error);
  auto it = routes_.find(request.url);
  if (it == routes_.end()) return Failure(fmt::format("no route to {}", request.url));
  // Copied: a handler may set routes while it runs.
  const Route route = it->second;
  switch (route.kind) {
    case Route::Kind::reply:
      return WebResult{true, 200, route.text, {}};
    case Route::Kind::fail:
      return Failure(route.text);
    case Route::Kind::serve:
      return route.handler ? route.handler() : Failure("no handler");
    case Route::Kind::hang:
      break;
  }
  return {};
}

void FakeWebFetch::Poll() {
  // Split before any answer runs: callbacks may Get again, and those wait for a later Poll.
  std::vector<Pending> due;
  std::vector<Pending> waiting;
  for (auto& p : pending_) {
    if (p.framesLeft > 1) {
      --p.framesLeft;
      waiting.push_back(std::move(p));
      continue;
    }
    auto it = routes_.find(p.url);
    const bool hangs = !p.failNow && it != routes_.end() && it->second.kind == Route::Kind::hang;
    (hangs ? waiting : due).push_back(std::move(p));
  }
  pending_ = std::move(waiting);

  std::vector<WebResult> results;
  results.reserve(due.size());
  for (const auto& p : due) results.push_back(Answer(p));
  for (std::size_t i = 0; i < due.size(); ++i) {
    if (due[i].done) due[i].done(results[i]);
  }
}

}  // namespace engine
