#include "frontend/LoopWait.h"

#include <SDL2/SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#ifdef FT_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace frontend {

LoopWait::LoopWait(SDL_Window* window) {
#ifdef FT_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
    counter_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (counter_ >= 0) display_ = ConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
  if (counter_ < 0) {
    const Uint32 type = SDL_RegisterEvents(1);
    if (type != Uint32(-1)) wakeType_ = type;
  }
}

LoopWait::~LoopWait() {
  if (counter_ >= 0) close(counter_);
}

void LoopWait::Sleep(int milliseconds, bool pumpFirst) {
  displayQuiet_ = false;
  if (counter_ < 0) {
    SDL_WaitEventTimeout(nullptr, milliseconds);
    return;
  }
  // What the display has sent is read first (and what we asked of it sent): the sleep
  // below then wakes for what comes after.
  if (pumpFirst) SDL_PumpEvents();
  // (The marker SDL leaves at the end of a polled batch is not an event to wake for.)
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_POLLSENTINEL - 1) || SDL_HasEvents(SDL_POLLSENTINEL + 1, SDL_LASTEVENT)) return;
  pollfd fds[2] = {{display_, POLLIN, 0}, {counter_, POLLIN, 0}};
  const int ready = poll(fds, 2, milliseconds);
  if (ready < 0) return;  // interrupted: the loop reads everything
  if (fds[1].revents & POLLIN) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(counter_, &count, sizeof count);
  }
  displayQuiet_ = fds[0].revents == 0;
}

bool LoopWait::ReadsDisplay(Uint64 now) {
  if (displayQuiet_ && now - readAt_ < second_) return false;
  readAt_ = now;
  return true;
}

std::function<void()> LoopWait::Waker() {
  if (counter_ >= 0)
    return [fd = counter_] {
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
    };
  if (wakeType_ != 0)
    return [type = wakeType_] {
      SDL_Event e{};
      e.type = type;
      SDL_PushEvent(&e);
    };
  return {};
}

}  // namespace frontend
