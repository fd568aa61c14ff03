#include "engine/Scheduler.h"

#include <algorithm>
#include <limits>

#include "engine/Time.h"

namespace engine {

Scheduler::Id Scheduler::After(double seconds, Clock clock, std::function<void()> fn, const Component* owner,
                               Wake wake) {
  Id id = next_++;
  if (!(seconds > 0)) seconds = 0;  // also a NaN
  double now = Now(clock);
  double due = now + seconds;
  // From a routine that ran late: count from when it fell due. One that ran on time
  // counts from the frame's clock, so a float delay's excess never adds up.
  if (current_ && current_->clock == clock && now - current_->due > kTolerance) {
    double chained = current_->due + seconds;
    if (chained > now + kTolerance) due = chained;
  }
  entries_.push_back({id, clock, due, std::move(fn), owner, wake});
  if (!earliestStale_) Note(entries_.back());
  return id;
}

namespace {

constexpr std::size_t Index(Clock clock) {
  return clock == Clock::Game ? 0 : 1;
}

}  // namespace

void Scheduler::Note(const Entry& e) const {
  double& any = earliest_.any[Index(e.clock)];
  any = std::min(any, e.due);
  if (e.wake == Wake::OnTime) {
    double& onTime = earliest_.onTime[Index(e.clock)];
    onTime = std::min(onTime, e.due);
  }
}

const Scheduler::Earliest& Scheduler::earliest() const {
  if (earliestStale_) {
    constexpr double kNone = std::numeric_limits<double>::infinity();
    earliest_ = {{kNone, kNone}, {kNone, kNone}};
    for (const Entry& e : entries_) Note(e);
    earliestStale_ = false;
  }
  return earliest_;
}

void Scheduler::SetNow(const Time& time) {
  gameNow_ = time.time;
  realNow_ = time.realtimeSinceStartup;
}

void Scheduler::Cancel(Id id) {
  if (running_) cancelledIds_.push_back(id);
  if (std::erase_if(entries_, [id](const Entry& e) { return e.id == id; }) > 0) earliestStale_ = true;
}

void Scheduler::CancelOwnedBy(const Component* owner) {
  if (!owner) return;
  if (running_) cancelledOwners_.push_back(owner);
  if (std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; }) > 0) earliestStale_ = true;
}

std::size_t Scheduler::pendingOwnedBy(const Component* owner) const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [owner](const Entry& e) { return e.owner == owner; }));
}

double Scheduler::NextDue(Clock clock) const {
  return earliest().any[Index(clock)];
}

double Scheduler::NextOnTime(Clock clock) const {
  return earliest().onTime[Index(clock)];
}

void Scheduler::RunDue(const Time& time) {
  gameNow_ = time.time;
  realNow_ = time.realtimeSinceStartup;
  auto isDue = [&](const Entry& e) { return e.due <= Now(e.clock) + kTolerance; };
  const Earliest& next = earliest();
  if (!(next.any[0] <= gameNow_ + kTolerance) && !(next.any[1] <= realNow_ + kTolerance)) return;
  // The due routines move out, the others close up behind them, in one pass.
  due_.clear();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (isDue(e))
      due_.push_back(std::move(e));
    else if (kept++ != i)
      entries_[kept - 1] = std::move(e);
  }
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
  earliestStale_ = true;
  if (due_.empty()) return;
  auto lateness = [&](const Entry& e) { return Now(e.clock) - e.due; };
  // Latest first, ties in scheduling order. An insertion sort: a frame's batch is small,
  // and std::stable_sort would take a heap buffer every time.
  for (std::size_t i = 1; i < due_.size(); ++i) {
    for (std::size_t j = i; j > 0 && lateness(due_[j - 1]) < lateness(due_[j]); --j) std::swap(due_[j - 1], due_[j]);
  }
  running_ = true;
  for (std::size_t k = 0; k < due_.size(); ++k) {
    Entry& e = due_[k];
    // The next routine's component is on its way from memory while this one runs: after a
    // sleep, the first touch of each of a hundred components is most of what their routines
    // cost. Its start and the line after it hold the base and its first own fields.
    if (k + 1 < due_.size() && due_[k + 1].owner) {
      const char* next = reinterpret_cast<const char*>(due_[k + 1].owner);
      __builtin_prefetch(next);
      __builtin_prefetch(next + 64);
    }
    bool live = std::find(cancelledIds_.begin(), cancelledIds_.end(), e.id) == cancelledIds_.end() &&
                std::find(cancelledOwners_.begin(), cancelledOwners_.end(), e.owner) == cancelledOwners_.end();
    if (!live) continue;
    current_ = &e;
    e.fn();
    current_ = nullptr;
  }
  due_.clear();
  running_ = false;
  cancelledIds_.clear();
  cancelledOwners_.clear();
}

}  // namespace engine
