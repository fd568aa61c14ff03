#include "frontend/Window.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/QuitSignals.h"
#include "engine/Widgets.h"
#include "frontend/Screenshot.h"

namespace frontend {

Window::Window(engine::Engine& engine, WindowOptions options) : engine_(engine), options_(std::move(options)) {}

Window::~Window() {
  renderer_.reset();
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (screenSaverOff_) SDL_EnableScreenSaver();
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no video: ") + SDL_GetError();
    return false;
  }
  videoInit_ = true;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                             options_.height, flags);
  if (!window_) {
    error = std::string("no window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 180);
  // Without a graphics device, OpenGL is rasterised on the CPU by several threads at once
  // and costs more than SDL's own software renderer for this drawing, which also starts
  // far sooner. SDL_RENDER_DRIVER still picks a renderer by name.
  if (HasGraphicsDevice()) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!sdlRenderer_) {
    error = std::string("no renderer: ") + SDL_GetError();
    return false;
  }
  renderer_ = std::make_unique<Renderer>(sdlRenderer_);
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(sdlRenderer_, &info) == 0) engine::Log::Info(std::string("renderer: ") + info.name);
  return true;
}

bool HasGraphicsDevice() {
  // A kernel graphics driver shows as a render node; the proprietary NVIDIA one as its
  // control device.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return std::filesystem::exists("/dev/nvidiactl", ec);
}

void Window::ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool Window::Screenshot(const std::string& path) {
  // The frame as it stands, drawn afresh: the shown one may be older or already swapped.
  renderer_->Draw(engine_, drawnAt_);
  stale_ = true;
  return frontend::Screenshot(sdlRenderer_, path);
}

void Window::ApplyKeepAwake() {
  const bool want = engine_.app().keepAwake;
  if (want == screenSaverOff_) return;
  if (want)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
  screenSaverOff_ = want;
}

void Window::Poll() {
  int ow = 0, oh = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
  SDL_GetWindowSize(window_, &ww, &wh);
  // Mouse positions come in window points, which differ from pixels on high-density screens.
  Viewport vp = FitCanvas(ow, oh, engine::CanvasSize());
  if (ww > 0 && wh > 0 && (ww != ow || wh != oh)) vp = FitCanvas(ww, wh, engine::CanvasSize());
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) closing_ = true;
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
    if (e.type == SDL_WINDOWEVENT) {
      // Unmapped or minimised: nothing is drawn until the window shows again, whole.
      if (e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_MINIMIZED) hidden_ = true;
      if (e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED ||
          e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
        hidden_ = false;
      stale_ = true;
    }
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) stale_ = true;
    // A video covers the game: the player's taps do not reach what lies under it.
    if (engine_.ads().watching() && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
                                     e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP))
      continue;
    input_.Handle(e, vp, ww, wh);
  }
}

bool Window::Shown() const {
  return !hidden_ && !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

double Window::IdleWait() const {
  // The next timed routine, in real seconds from now; game waits run at the time scale.
  double wait = kIdleWait;
  const engine::Time& t = engine_.time;
  const double real = engine_.scheduler.NextDue(engine::Clock::Real) - t.realtimeSinceStartup;
  wait = std::min(wait, real);
  if (t.timeScale > 0) wait = std::min(wait, (engine_.scheduler.NextDue(engine::Clock::Game) - t.time) / t.timeScale);
  return std::max(0.0, wait);
}

int Window::Run() {
  const Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  const Uint64 start = last;
  double planned = 0;  // how long the loop meant to wait before this frame
  // SIGINT/SIGTERM end the loop like closing the window; the save is committed below.
  for (long long frame = 0; !closing_ && !engine_.app().quitRequested && !engine::QuitSignalled(); ++frame) {
    const Uint64 now = SDL_GetPerformanceCounter();
    // Game time runs on real time, also across an idle wait; a stall beyond the wait (a
    // dragged window) counts as a quarter second, not as a jump.
    const double dt = std::min(planned + 0.25, double(now - last) / double(freq));
    last = now;

    Poll();
    ApplyKeepAwake();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
    engine_.app().screenHeight = oh;
    input_.BeginFrame(engine_, dt);
    engine_.Frame(dt);

    // Present only what changed, and nothing while the window cannot be seen.
    bool animated = false;
    if (Shown()) {
      const std::uint64_t stamp = renderer_->Stamp(engine_, animated);
      const double at = double(now - start) / double(freq);
      // What only moves by itself (smoke) is drawn at kAnimationRate.
      const bool moved = animated && at - drawnAt_ >= 1.0 / kAnimationRate - 0.002;
      if (stale_ || stamp != stamp_ || moved) {
        drawnAt_ = at;
        renderer_->Draw(engine_, drawnAt_);
        stamp_ = stamp;
        stale_ = false;
        ++presented_;
        if (options_.afterDraw) options_.afterDraw(*this, frame);
        SDL_RenderPresent(sdlRenderer_);
        if (presented_ == 1 && options_.startedAt)
          engine::Log::Info(fmt::format("first frame shown {:.0f} ms after the start",
                                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                                  *options_.startedAt)
                                            .count()));
      } else if (options_.afterDraw) {
        options_.afterDraw(*this, frame);
      }
    } else {
      stale_ = true;
      if (options_.afterDraw) options_.afterDraw(*this, frame);
    }

    // While something is held or a reply is awaited, frames come at the target rate; while
    // something moves by itself, at the animation rate; otherwise the loop sleeps until
    // input or the next timed routine.
    const int fps = engine_.app().targetFrameRate > 0 ? engine_.app().targetFrameRate : 60;
    const bool busy = input_.busy() || engine_.web().inFlight() > 0 || engine_.ads().watching();
    const double spent = double(SDL_GetPerformanceCounter() - now) / double(freq);
    double wait = std::max(1.0 / fps - spent, IdleWait());
    if (animated && Shown()) wait = std::min(wait, std::max(1.0 / fps, 1.0 / kAnimationRate) - spent);
    if (busy) wait = 1.0 / fps - spent;
    planned = std::max(0.0, wait);
    if (wait > 0.001) SDL_WaitEventTimeout(nullptr, int(wait * 1000));
  }
  return 0;
}

int RunWindow(engine::Engine& engine, const WindowOptions& options) {
  Window w(engine, options);
  std::string error;
  int status = 1;
  if (w.Open(error)) {
    status = w.Run();
  } else {
    engine::Log::Warning("cannot open the window: " + error);
  }
  engine.prefs().Flush();
  return status;
}

}  // namespace frontend
