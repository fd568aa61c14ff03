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
  return id;
}

void Scheduler::SetNow(const Time& time) {
  gameNow_ = time.time;
  realNow_ = time.realtimeSinceStartup;
}

void Scheduler::Cancel(Id id) {
  if (running_) cancelledIds_.push_back(id);
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void Scheduler::CancelOwnedBy(const Component* owner) {
  if (!owner) return;
  if (running_) cancelledOwners_.push_back(owner);
  std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
}

std::size_t Scheduler::pendingOwnedBy(const Component* owner) const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [owner](const Entry& e) { return e.owner == owner; }));
}

double Scheduler::NextDue(Clock clock) const {
  double next = std::numeric_limits<double>::infinity();
  for (const Entry& e : entries_)
    if (e.clock == clock) next = std::min(next, e.due);
  return next;
}

double Scheduler::NextOnTime(Clock clock) const {
  double next = std::numeric_limits<double>::infinity();
  for (const Entry& e : entries_)
    if (e.clock == clock && e.wake == Wake::OnTime) next = std::min(next, e.due);
  return next;
}

void Scheduler::RunDue(const Time& time) {
  gameNow_ = time.time;
  realNow_ = time.realtimeSinceStartup;
  auto isDue = [&](const Entry& e) { return e.due <= Now(e.clock) + kTolerance; };
  due_.clear();
  for (auto& e : entries_) {
    if (!isDue(e)) continue;
    due_.push_back(std::move(e));
    e.id = 0;  // ids start at 1: marks the moved-out entry
  }
  if (due_.empty()) return;
  std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
  auto lateness = [&](const Entry& e) { return Now(e.clock) - e.due; };
  // Latest first, ties in scheduling order. An insertion sort: a frame's batch is small,
  // and std::stable_sort would take a heap buffer every time.
  for (std::size_t i = 1; i < due_.size(); ++i) {
    for (std::size_t j = i; j > 0 && lateness(due_[j - 1]) < lateness(due_[j]); --j) std::swap(due_[j - 1], due_[j]);
  }
  running_ = true;
  for (auto& e : due_) {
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
