#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>

namespace frontend {

// The window loop's sleep: until input comes, another thread wakes it, or a time passes.
// On X the loop sleeps on the display's connection and an event counter of its own, so a
// wake from another thread costs one write; elsewhere it sleeps in SDL's wait and a wake
// is an SDL event of its own (which is not input: see IsWake). On X, an SDL event pushed by
// another thread does not end the sleep: it is taken at the next wake.
class LoopWait {
 public:
  explicit LoopWait(SDL_Window* window);
  ~LoopWait();
  LoopWait(const LoopWait&) = delete;
  LoopWait& operator=(const LoopWait&) = delete;

  // Sleeps up to `milliseconds`; at once when an event is already queued. First, what the
  // display has sent is read (SDL's pump), unless `pumpFirst` is false: a loop that has not
  // spoken to the display since it last read it has nothing of it to read.
  void Sleep(int milliseconds, bool pumpFirst = true);
  // The last sleep ended without a word from the display (a wake or its time was up), so
  // nothing the display sent waits to be read: SDL's queue can be read without a pump.
  bool displayQuiet() const { return displayQuiet_; }
  // Whether the loop reads what the display has sent (SDL's pump) before it takes SDL's
  // queue at `now` (SDL's performance counter): after a sleep the display ended, and at
  // least once a second for SDL's own upkeep. A yes counts as that read.
  bool ReadsDisplay(Uint64 now);
  // Takes the next event of SDL's queue into `e`, reading the display first (SDL's pump)
  // when `readDisplay` (ReadsDisplay's answer); false when the queue is empty.
  static bool NextEvent(SDL_Event& e, bool readDisplay) {
    return readDisplay ? SDL_PollEvent(&e) == 1
                       : SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
  }
  // What ends a Sleep now, or the next one at once; callable from any thread for as long
  // as this lives. Empty where no wake can be made.
  std::function<void()> Waker();
  // The SDL event a wake may leave in the queue.
  bool IsWake(const SDL_Event& e) const { return wakeType_ != 0 && e.type == wakeType_; }

 private:
  int display_ = -1;  // the X connection's descriptor
  int counter_ = -1;  // an eventfd that a wake writes
  std::uint32_t wakeType_ = 0;
  bool displayQuiet_ = false;
  const Uint64 second_ = SDL_GetPerformanceFrequency();
  Uint64 readAt_ = SDL_GetPerformanceCounter();  // when SDL last read the display
};

}  // namespace frontend
