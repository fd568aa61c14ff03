#include "engine/FakeWebFetch.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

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

void FakeWebFetch::Record(const std::string& url) {
  auto known = std::find(urls_.begin(), urls_.end(), url);
  if (known == urls_.end()) {
    // Bounded however many addresses a long run asks: only those still in the ring stay.
    if (urls_.size() >= 2 * kKeptRequests) {
      std::vector<std::string> live;
      const std::uint64_t first = asked_ > kKeptRequests ? asked_ - kKeptRequests : 0;
      for (std::uint64_t i = first; i < asked_; ++i) {
        std::string& u = urls_[log_[i % kKeptRequests]];
        auto at = std::find(live.begin(), live.end(), u);
        if (at == live.end()) at = live.insert(live.end(), u);
        log_[i % kKeptRequests] = std::uint32_t(at - live.begin());
      }
      urls_ = std::move(live);
    }
    urls_.push_back(url);
    known = urls_.end() - 1;
  }
  log_[asked_ % kKeptRequests] = std::uint32_t(known - urls_.begin());
  ++asked_;
}

std::vector<std::string> FakeWebFetch::requests() const {
  std::vector<std::string> out;
  for (std::uint64_t i = asked_ > kKeptRequests ? asked_ - kKeptRequests : 0; i < asked_; ++i)
    out.push_back(urls_[log_[i % kKeptRequests]]);
  return out;
}

void FakeWebFetch::Get(const std::string& url, Done done) {
  // A bounded record: a long headless run asks the clock every few seconds.
  Record(url);
  Pending p;
  if (!spare_.empty()) {
    p = std::move(spare_.back());
    spare_.pop_back();
  }
  p.url.assign(url);
  p.done = std::move(done);
  p.framesLeft = delayFrames_;
  p.failNow = false;
  p.error.clear();
  if (auto it = nextFailures_.find(url); it != nextFailures_.end() && !it->second.empty()) {
    p.failNow = true;
    p.error = std::move(it->second.front());
    it->second.pop_front();
  }
  pending_.push_back(std::move(p));
}

void FakeWebFetch::Answer(const Pending& request, WebResult& out) {
  out.ok = false;
  out.status = 0;
  out.body.clear();
  out.error.clear();
  if (request.failNow) {
    out.error.assign(request.error);
    return;
  }
  auto it = routes_.find(request.url);
  if (it == routes_.end()) {
    out.error = fmt::format("no route to {}", request.url);
    return;
  }
  switch (it->second.kind) {
    case Route::Kind::reply:
      out.ok = true;
      out.status = 200;
      out.body.assign(it->second.text);
      return;
    case Route::Kind::fail:
      out.error.assign(it->second.text);
      return;
    case Route::Kind::serve: {
      // Copied: a handler may set routes while it runs.
      const Handler handler = it->second.handler;
      if (handler)
        handler(out);
      else
        out.error.assign("no handler");
      return;
    }
    case Route::Kind::hang:
      return;
  }
}

void FakeWebFetch::Poll() {
  // Split before any answer runs: callbacks may Get again, and those wait for a later Poll.
  // The lists are taken out of the members for the pass, so a callback that polls again
  // finds them empty rather than changing them underfoot.
  std::vector<Pending> due = std::move(due_);
  due.clear();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    Pending& p = pending_[i];
    bool waits = p.framesLeft > 1;
    if (waits) {
      --p.framesLeft;
    } else {
      auto it = routes_.find(p.url);
      waits = !p.failNow && it != routes_.end() && it->second.kind == Route::Kind::hang;
    }
    if (!waits)
      due.push_back(std::move(p));
    else if (kept++ != i)
      pending_[kept - 1] = std::move(p);
  }
  pending_.erase(pending_.begin() + std::ptrdiff_t(kept), pending_.end());

  std::vector<WebResult> results = std::move(results_);
  if (results.size() < due.size()) results.resize(due.size());
  for (std::size_t i = 0; i < due.size(); ++i) Answer(due[i], results[i]);
  for (std::size_t i = 0; i < due.size(); ++i) {
    if (due[i].done) due[i].done(results[i]);
  }
  for (Pending& p : due) {
    p.done = nullptr;  // what the callback held goes now
    if (spare_.size() < kKeptRequests) spare_.push_back(std::move(p));
  }
  due.clear();
  due_ = std::move(due);
  results_ = std::move(results);
}

}  // namespace engine
