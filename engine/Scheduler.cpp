#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Time.h"

namespace engine {

Scheduler::Id Scheduler::After(double seconds, Clock clock, std::function<void()> fn, const Component* owner) {
  Id id = next_++;
  double base = clock == Clock::Game ? gameNow_ : realNow_;
  entries_.push_back({id, clock, base + (seconds > 0 ? seconds : 0), std::move(fn), owner});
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

void Scheduler::RunDue(const Time& time) {
  gameNow_ = time.time;
  realNow_ = time.realtimeSinceStartup;
  auto isDue = [&](const Entry& e) { return e.due <= (e.clock == Clock::Game ? gameNow_ : realNow_); };
  // The due entries move out in one pass that keeps the others in order; the list they
  // move to is kept between frames, so a steady frame allocates nothing.
  std::vector<Entry> due;
  due.swap(dueScratch_);
  due.clear();
  auto kept = entries_.begin();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (isDue(*it))
      due.push_back(std::move(*it));
    else if (kept != it)
      *kept++ = std::move(*it);
    else
      ++kept;
  }
  entries_.erase(kept, entries_.end());
  auto lateness = [&](const Entry& e) { return (e.clock == Clock::Game ? gameNow_ : realNow_) - e.due; };
  auto later = [&](const Entry& a, const Entry& b) { return lateness(a) > lateness(b); };
  // Usually already in order (entries scheduled together come due together); the stable
  // sort would take a buffer from the heap.
  if (!std::is_sorted(due.begin(), due.end(), later)) std::stable_sort(due.begin(), due.end(), later);
  running_ = true;
  for (auto& e : due) {
    bool live = std::find(cancelledIds_.begin(), cancelledIds_.end(), e.id) == cancelledIds_.end() &&
                std::find(cancelledOwners_.begin(), cancelledOwners_.end(), e.owner) == cancelledOwners_.end();
    if (live) e.fn();
  }
  running_ = false;
  cancelledIds_.clear();
  cancelledOwners_.clear();
  due.clear();
  if (due.capacity() > dueScratch_.capacity()) due.swap(dueScratch_);
}

}  // namespace engine
