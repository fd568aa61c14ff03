#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Component;
struct Time;

enum class Clock { Game, Real };

// Timed routines: run a callback once a wait of game or real seconds has passed.
// A routine that wants to repeat schedules a fresh wait from its callback.
class Scheduler {
 public:
  using Id = std::uint64_t;
  // `owner` lets the scene drop the routines of a destroyed component.
  Id After(double seconds, Clock clock, std::function<void()> fn, const Component* owner = nullptr);
  void Cancel(Id id);
  void CancelOwnedBy(const Component* owner);
  // Runs every routine due by `time`, in the order they fell due (ties: in the order
  // they were scheduled). Routines scheduled while running wait for the next call.
  void RunDue(const Time& time);
  // The clocks that new waits count from; the frame sets them as soon as time advances.
  void SetNow(const Time& time);
  std::size_t pending() const { return entries_.size(); }
  std::size_t pendingOwnedBy(const Component* owner) const;

 private:
  struct Entry {
    Id id;
    Clock clock;
    double due;
    std::function<void()> fn;
    const Component* owner;
  };
  std::vector<Entry> entries_;
  std::vector<Entry> dueScratch_;
  Id next_ = 1;
  bool running_ = false;
  std::vector<Id> cancelledIds_;
  std::vector<const Component*> cancelledOwners_;
  double gameNow_ = 0, realNow_ = 0;
};

}  // namespace engine
