// floorwindow: the smallest SDL2 programs that the game's own costs are measured against.
//
//   floorwindow wait   a 1280x720 window waiting in SDL_WaitEvent, with the sound device open
//                      as the game opens it: what any window of this size costs doing nothing
//   floorwindow naive  the same window redrawing one full-screen texture 60 times a second,
//                      as a game that draws every frame whole would
//   floorwindow first  the window's first frame presented, then waiting as `wait` does
//   pollwindow poll URL  `wait`, with the clock's poll as the game makes it: the game's own
//                      fetch asks URL again 0.3 s after each reply, and the window's loop
//                      sleeps as the game's does (its own wait, woken by the fetch for each
//                      reply) and asks for the next request when the reply is taken. What a
//                      window that does nothing but keep the clock costs
//
// Built three times: as floorwindow; as pollwindow, which knows `poll` only and links the
// game's fetch and loop wait; and as minimalwindow without the sound (SDL2 alone, so that
// its start loads nothing else; it knows `first` only), the program a start is timed against.
//
// Each prints "first frame shown" on standard error once its first frame is presented (the
// start-up benchmark times the program to that line), and runs until it is closed or gets
// SIGTERM or SIGINT. The renderer is chosen as the game chooses it on a machine without a
// graphics device: SDL's software renderer, without an OpenGL context behind its surface,
// unless SDL_RENDER_DRIVER names another.
#include <SDL2/SDL.h>
#ifndef FT_FLOOR_WITHOUT_SOUND
#include <SDL2/SDL_mixer.h>
#endif
#ifdef FT_FLOOR_WITH_CLOCK_POLL
#include <functional>
#include <string>

#include "engine/LateWebFetch.h"
#include "frontend/LoopWait.h"
#endif

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

#ifndef FT_FLOOR_WITHOUT_SOUND
// The sound device as the game opens it, with the dummy driver where there is no card.
bool OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(22050, AUDIO_F32SYS, 1, 512) == 0) return true;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(22050, AUDIO_F32SYS, 1, 512) == 0;
}
#endif

#ifdef FT_FLOOR_WITH_CLOCK_POLL
// Until SDL_QUIT: the clock's poll, each request 0.3 s after the last reply, on the game's
// fetch, with the loop asleep in the game's wait between replies. The display is read only
// after it has spoken, or once a second, as the game's loop reads it. Prints the replies
// taken on the way out; a failed request ends the polling, as it ends the game's.
void PollTheClock(SDL_Window* window, const std::string& url) {
  frontend::LoopWait wait(window);
  engine::LateWebFetch web;
  web.WakeWith(wait.Waker());
  long replies = 0;
  std::function<void(const engine::WebResult&)> taken = [&](const engine::WebResult& r) {
    if (!r.ok) {
      std::fprintf(stderr, "pollwindow: the clock's request failed: %s\n", r.error.c_str());
      return;
    }
    ++replies;
    web.GetAfter(0.3, url, taken);
  };
  web.Get(url, taken);
  // The fetch's thread starts at its second poll.
  web.Poll();
  for (bool stop = false; !stop;) {
    web.Poll();
    const bool read = wait.ReadsDisplay(SDL_GetPerformanceCounter());
    SDL_Event e;
    while (frontend::LoopWait::NextEvent(e, read))
      if (e.type == SDL_QUIT) stop = true;
    if (!stop) wait.Sleep(60'000, read);
  }
  std::fprintf(stderr, "pollwindow: %ld replies\n", replies);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
#ifdef FT_FLOOR_WITHOUT_SOUND
  constexpr bool naive = false;
  if (std::strcmp(mode, "first") != 0) {
    std::fprintf(stderr, "usage: minimalwindow first\n");
    return 2;
  }
#elif defined(FT_FLOOR_WITH_CLOCK_POLL)
  constexpr bool naive = false, wait = true;
  if (std::strcmp(mode, "poll") != 0 || argc < 3) {
    std::fprintf(stderr, "usage: pollwindow poll URL\n");
    return 2;
  }
#else
  const bool naive = std::strcmp(mode, "naive") == 0, wait = std::strcmp(mode, "wait") == 0;
  if (!naive && !wait && std::strcmp(mode, "first") != 0) {
    std::fprintf(stderr, "usage: floorwindow wait|naive|first\n");
    return 2;
  }
#endif
  // SIGTERM and SIGINT come as SDL_QUIT: SDL installs its handlers for them.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floorwindow: no video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Floor Window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "floorwindow: no renderer: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(renderer, 20, 40, 60, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  std::fprintf(stderr, "first frame shown\n");
#ifndef FT_FLOOR_WITHOUT_SOUND
  if (wait && !OpenAudio()) std::fprintf(stderr, "floorwindow: no sound: %s\n", Mix_GetError());
#endif

  bool stop = false;
  if (naive) {
    // One picture the size of the window, with something in every pixel.
    SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1280, 720);
    std::vector<Uint32> pixels(1280u * 720u);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000u | Uint32(i * 2654435761u >> 8);
    SDL_UpdateTexture(picture, nullptr, pixels.data(), 1280 * 4);
    const Uint64 freq = SDL_GetPerformanceFrequency(), start = SDL_GetPerformanceCounter();
    for (long long frame = 1; !stop; ++frame) {
      SDL_Event e;
      while (SDL_PollEvent(&e))
        if (e.type == SDL_QUIT) stop = true;
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, picture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
      // The next frame is due at frame/60 s from the start.
      const double due = double(frame) / 60.0 - double(SDL_GetPerformanceCounter() - start) / double(freq);
      if (due > 0) SDL_Delay(Uint32(due * 1000));
    }
    SDL_DestroyTexture(picture);
  } else {
#ifdef FT_FLOOR_WITH_CLOCK_POLL
    PollTheClock(window, argv[2]);
#else
    SDL_Event e;
    while (!stop && SDL_WaitEvent(&e))
      if (e.type == SDL_QUIT) stop = true;
#endif
  }
#ifndef FT_FLOOR_WITHOUT_SOUND
  if (wait) Mix_CloseAudio();
#endif
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
