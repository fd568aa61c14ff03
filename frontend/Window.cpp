#include "frontend/Window.h"

#include <algorithm>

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
  sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!sdlRenderer_) {
    error = std::string("no renderer: ") + SDL_GetError();
    return false;
  }
  renderer_ = std::make_unique<Renderer>(sdlRenderer_);
  return true;
}

void Window::ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool Window::Screenshot(const std::string& path) {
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
    // A video covers the game: the player's taps do not reach what lies under it.
    if (engine_.ads().watching() && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
                                     e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP))
      continue;
    input_.Handle(e, vp, ww, wh);
  }
}

int Window::Run() {
  const Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  const Uint64 start = last;
  // SIGINT/SIGTERM end the loop like closing the window; the save is committed below.
  for (long long frame = 0; !closing_ && !engine_.app().quitRequested && !engine::QuitSignalled(); ++frame) {
    const Uint64 now = SDL_GetPerformanceCounter();
    // A long stall (a dragged window) counts as a quarter second, not as a jump.
    const double dt = std::min(0.25, double(now - last) / double(freq));
    last = now;

    Poll();
    ApplyKeepAwake();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
    engine_.app().screenHeight = oh;
    input_.BeginFrame(engine_, dt);
    engine_.Frame(dt);
    renderer_->Draw(engine_, double(now - start) / double(freq));
    if (options_.afterDraw) options_.afterDraw(*this, frame);
    SDL_RenderPresent(sdlRenderer_);

    const int fps = engine_.app().targetFrameRate > 0 ? engine_.app().targetFrameRate : 60;
    const double spent = double(SDL_GetPerformanceCounter() - now) / double(freq);
    const double wait = 1.0 / fps - spent;
    if (wait > 0.001) SDL_Delay(Uint32(wait * 1000));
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
