#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Component;
struct Time;

enum class Clock { Game, Real };

// Whether the loop wakes for a routine. A routine whose pass shows nothing by itself (it
// keeps state that a later pass or another event makes visible) may wait for the next
// time the loop wakes for something else; a sleeping loop then runs it at the wake, in
// its turn and with the clocks it would have seen (Engine::CatchUp).
enum class Wake { OnTime, WithOthers };

// Timed routines: run a callback once a wait of game or real seconds has passed.
// A routine that wants to repeat schedules a fresh wait from its callback.
//
// A wait falls due on the first frame whose clock has reached it, give or take
// `kTolerance`: delays arrive as floats (0.1f is 0.10000000149) and the clocks are sums
// of frame steps (six 1/60 steps make 0.09999999999999999), so an exact comparison would
// push a 0.1 s wait to the seventh frame at 60 frames a second.
//
// A wait scheduled from inside a routine that ran late counts from the moment that
// routine fell due, not from the frame that ran it, so a repeating routine keeps its rate
// at any frame rate
// (at 144 frames a second a 0.1 s task alternates 14 and 15 frames: ten passes a second).
// When the frame ran later than a whole wait, the fresh wait counts from the frame
// instead, so a long frame does not leave a burst of catch-up passes behind it.
class Scheduler {
 public:
  using Id = std::uint64_t;
  // Far below any frame (a 1000 Hz frame is 1e-3 s), far above the rounding of a float
  // delay (1e-8 s) or of a clock summed over years of frames (1e-9 s).
  static constexpr double kTolerance = 1e-6;
  // `owner` lets the scene drop the routines of a destroyed component.
  Id After(double seconds, Clock clock, std::function<void()> fn, const Component* owner = nullptr,
           Wake wake = Wake::OnTime);
  void Cancel(Id id);
  void CancelOwnedBy(const Component* owner);
  // Runs every routine due by `time`, in the order they fell due (ties: in the order
  // they were scheduled). Routines scheduled while running wait for the next call.
  void RunDue(const Time& time);
  // The clocks that new waits count from; the frame sets them as soon as time advances.
  void SetNow(const Time& time);
  std::size_t pending() const { return entries_.size(); }
  // When the earliest routine on `clock` falls due, on that clock; infinity when none waits.
  double NextDue(Clock clock) const;
  // The same for the routines that want the loop woken on time.
  double NextOnTime(Clock clock) const;
  std::size_t pendingOwnedBy(const Component* owner) const;

 private:
  struct Entry {
    Id id;
    Clock clock;
    double due;
    std::function<void()> fn;
    const Component* owner;
    Wake wake;
  };
  double Now(Clock clock) const { return clock == Clock::Game ? gameNow_ : realNow_; }
  // The earliest due of each clock, of all routines and of those that want the loop woken
  // on time: kept as routines are added and worked out afresh once one leaves, so that the
  // loop's questions and a frame with nothing due read no entry.
  struct Earliest {
    double any[2];
    double onTime[2];
  };
  const Earliest& earliest() const;
  void Note(const Entry& e) const;

  std::vector<Entry> entries_;
  mutable Earliest earliest_{};
  mutable bool earliestStale_ = true;
  std::vector<Entry> due_;  // reused by RunDue, so a frame allocates nothing
  Id next_ = 1;
  bool running_ = false;
  // The routine RunDue is running: where a fresh wait from it counts from.
  const Entry* current_ = nullptr;
  std::vector<Id> cancelledIds_;
  std::vector<const Component*> cancelledOwners_;
  double gameNow_ = 0, realNow_ = 0;
};

}  // namespace engine
