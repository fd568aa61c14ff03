#include "frontend/Window.h"

#include <fmt/format.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <thread>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/QuitSignals.h"
#include "engine/Widgets.h"
#include "frontend/FirstText.h"
#include "frontend/LateAudio.h"
#include "frontend/RealWindowSize.h"
#include "frontend/Screenshot.h"
#include "frontend/SdlAudio.h"
#include "frontend/TtfLibrary.h"

namespace frontend {

Window::Window(WindowOptions options) : options_(std::move(options)) {}

Window::Window(engine::Engine& engine, WindowOptions options) : options_(std::move(options)) {
  Attach(engine);
}

void Window::Attach(engine::Engine& engine) {
  engine_ = &engine;
  lateAudio_ = dynamic_cast<LateAudio*>(&engine.audio());
  if (window_) SetIcon();
}

Window::~Window() {
  // The sound device may still be opening: SDL's subsystems are not quit under it.
  if (lateAudio_) lateAudio_->Wait();
  renderer_.reset();
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (screenSaverOff_) SDL_EnableScreenSaver();
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace {

// Frames (about half a second) a window manager gets to make a requested fullscreen real.
constexpr int kFullscreenWaitFrames = 30;

bool Overlaps(const SDL_Rect& a, const SDL_Rect& b, int atLeast) {
  SDL_Rect both;
  return SDL_IntersectRect(&a, &b, &both) && both.w >= atLeast && both.h >= atLeast;
}

// The part of a display that windows may take (without panels and docks), or failing that
// the whole display.
std::optional<WindowState::Rect> UsableBounds(int display) {
  SDL_Rect b;
  if (SDL_GetDisplayUsableBounds(display, &b) != 0 || b.w <= 0 || b.h <= 0)
    if (SDL_GetDisplayBounds(display, &b) != 0 || b.w <= 0 || b.h <= 0) return std::nullopt;
  return WindowState::Rect{b.x, b.y, b.w, b.h};
}

// What the window manager's frame adds around the window; nothing without one.
WindowState::Frame FrameOf(SDL_Window* window) {
  WindowState::Frame f;
  if (!RealFrameExtents(window, f.left, f.top, f.right, f.bottom) &&
      SDL_GetWindowBordersSize(window, &f.top, &f.left, &f.bottom, &f.right) != 0)
    f = {};
  return f;
}

// Brings a window surface's pages in before its first write: in one call where the kernel
// can (about half the cost of a fault a page), else by writing them.
void PrepareSurface(SDL_Surface& surface) {
#ifdef MADV_POPULATE_WRITE
  const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(surface.pixels);
  const std::uintptr_t at = from & ~(page - 1);
  const std::size_t bytes = from + std::size_t(surface.pitch) * std::size_t(surface.h) - at;
  if (surface.pixels && ::madvise(reinterpret_cast<void*>(at), bytes, MADV_POPULATE_WRITE) == 0) return;
#endif
  SDL_FillRect(&surface, nullptr, 0);
}

}  // namespace

bool Window::Open(std::string& error, bool drawLater) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no video: ") + SDL_GetError();
    return false;
  }
  videoInit_ = true;
  // The remembered or asked size and place are brought within the usable area of the
  // display the window lands on: a size beyond it fails to open or costs a huge surface.
  WindowState::Rect want{options_.x.value_or(0), options_.y.value_or(0), options_.width, options_.height};
  bool placed = false;
  int display = 0;
  if (options_.x && options_.y) {
    // A remembered place counts only while enough of the window lands on a display.
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
      SDL_Rect b;
      if (SDL_GetDisplayBounds(d, &b) == 0 && Overlaps({want.x, want.y, want.w, want.h}, b, 100)) {
        placed = true;
        display = d;
        break;
      }
    }
  }
  const std::optional<WindowState::Rect> usable = UsableBounds(display);
  const WindowState::Rect fit = usable ? WindowState::Fit(want, placed, *usable, {})
                                       : WindowState::Rect{want.x, want.y, std::max(want.w, WindowState::kMinWidth),
                                                           std::max(want.h, WindowState::kMinHeight)};
  if (fit.w != want.w || fit.h != want.h)
    engine::Log::Info(
        fmt::format("the window's size {}x{} is brought within its display: {}x{}", want.w, want.h, fit.w, fit.h));
  minWidth_ = std::min(WindowState::kMinWidth, fit.w);
  minHeight_ = std::min(WindowState::kMinHeight, fit.h);
  // A window manager puts its frame's corner where the window asks to be, which is what
  // State() remembers.
  const int x = placed ? fit.x : int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  const int y = placed ? fit.y : int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  window_ =
      SDL_CreateWindow(options_.title.c_str(), x, y, fit.w, fit.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = std::string("no window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, minWidth_, minHeight_);
  // Once framed, a size that was too large is fitted again, frame and all.
  const WindowState::Frame frame = FrameOf(window_);
  if (usable && (frame.left || frame.top || frame.right || frame.bottom)) {
    int cx = 0, cy = 0;
    SDL_GetWindowPosition(window_, &cx, &cy);
    const WindowState::Rect framed =
        WindowState::Fit({cx - frame.left, cy - frame.top, want.w, want.h}, true, *usable, frame);
    const bool resized = framed.w != fit.w || framed.h != fit.h;
    if (resized) SDL_SetWindowSize(window_, framed.w, framed.h);
    // A centred window that kept its size stays where the window manager centred it.
    if ((placed || resized) && (framed.x != cx - frame.left || framed.y != cy - frame.top))
      SDL_SetWindowPosition(window_, framed.x + frame.left, framed.y + frame.top);
  }
  if (engine_) SetIcon();
  // Without a graphics device, OpenGL is rasterised on the CPU by several threads at once
  // and costs more than SDL's own software renderer for this drawing, which also starts
  // far sooner. SDL_RENDER_DRIVER still picks a renderer by name.
  const bool device = HasGraphicsDevice();
  if (device) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  // The software renderer draws into the window's surface, and SDL would first open an
  // OpenGL context (~100 ms of Mesa) only to ask whether a texture could back that surface.
  // Without a device the answer is no; SDL_FRAMEBUFFER_ACCELERATION still decides if set.
  if (!sdlRenderer_ && !device) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!sdlRenderer_) {
    error = std::string("no renderer: ") + SDL_GetError();
    return false;
  }
  if (!drawLater) MakeRenderer(nullptr);
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(sdlRenderer_, &info) == 0) engine::Log::Info(std::string("renderer: ") + info.name);
  // SDL's software renderer draws straight into the window's surface, which keeps what was
  // drawn: a frame may redraw and show a few places of it alone.
  inPlace_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // The window's surface is fresh memory that its first write pays for, page by page (a few
  // ms at 1280x720): made ready here, while the game still loads, for the first frame, which
  // draws all of it. Nothing is shown before that frame.
  if (inPlace_ && drawLater && !options_.fullscreen)
    if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) PrepareSurface(*surface);
  if (options_.fullscreen) ToggleFullscreen();
  return true;
}

void Window::MakeRenderer(TextCache* prepared) {
  renderer_ = std::make_unique<Renderer>(sdlRenderer_);
  if (prepared) renderer_->text().Adopt(*prepared);
}

bool HasGraphicsDevice() {
  // A kernel graphics driver shows as a render node; the proprietary NVIDIA one as its
  // control device.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return std::filesystem::exists("/dev/nvidiactl", ec);
}

void Window::SetIcon() {
  const engine::Sprite* s = engine_->resources.LoadSprite(options_.icon);
  if (!s || s->width <= 0 || s->height <= 0 || s->rgba.size() != std::size_t(s->width) * std::size_t(s->height)) return;
  // Our 0xRRGGBBAA words are SDL's packed RGBA8888.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(s->rgba.data()), s->width,
                                                         s->height, 32, s->width * 4, SDL_PIXELFORMAT_RGBA8888);
  if (!icon) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

SDL_Rect Window::DisplayBounds() const {
  SDL_Rect b{0, 0, 0, 0};
  const int d = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetDisplayBounds(d, &b) != 0) SDL_GetWindowSize(window_, &b.w, &b.h);
  return b;
}

void Window::ToggleFullscreen() {
  if (mode_ == Mode::Windowed) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    windowedFrame_ = FrameOf(window_);
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      engine::Log::Warning(std::string("no fullscreen (") + SDL_GetError() + "): a borderless window instead");
      EnterBorderless();
      return;
    }
    mode_ = Mode::Fullscreen;
    fullscreenWait_ = kFullscreenWaitFrames;
    return;
  }
  if (mode_ == Mode::Fullscreen)
    SDL_SetWindowFullscreen(window_, 0);
  else
    SDL_SetWindowBordered(window_, SDL_TRUE);
  mode_ = Mode::Windowed;
  fullscreenWait_ = 0;
  if (windowed_.w > 0 && windowed_.h > 0) {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
}

void Window::EnterBorderless() {
  const SDL_Rect b = DisplayBounds();
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, b.x, b.y);
  SDL_SetWindowSize(window_, b.w, b.h);
  SDL_RaiseWindow(window_);
  mode_ = Mode::Borderless;
  Unsettle();
}

void Window::CheckFullscreen() {
  if (mode_ != Mode::Fullscreen || fullscreenWait_ <= 0) return;
  const SDL_Rect b = DisplayBounds();
  int w = 0, h = 0;
  if (!RealWindowSize(window_, w, h)) SDL_GetWindowSize(window_, &w, &h);
  const bool came = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) && w == b.w && h == b.h;
  if (came) {
    fullscreenWait_ = 0;
  } else if (--fullscreenWait_ == 0) {
    engine::Log::Warning("the fullscreen did not come: a borderless window instead");
    SDL_SetWindowFullscreen(window_, 0);
    EnterBorderless();
  }
}

WindowState Window::State() const {
  WindowState s;
  s.fullscreen = mode_ != Mode::Windowed;
  SDL_Rect r = windowed_;
  WindowState::Frame frame = windowedFrame_;
  if (!s.fullscreen) {
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.w, &r.h);
    frame = FrameOf(window_);
  }
  if (r.w > 0 && r.h > 0) {
    // The frame's corner, where the next start asks the window to be.
    s.x = r.x - frame.left;
    s.y = r.y - frame.top;
    s.width = r.w;
    s.height = r.h;
  }
  return s;
}

bool Window::Screenshot(const std::string& path) {
  // The frame as it stands, drawn afresh: the shown one may be older or already swapped.
  renderer_->Draw(*engine_, drawnAt_);
  stale_ = true;
  return frontend::Screenshot(sdlRenderer_, path);
}

void Window::ApplyKeepAwake() {
  const bool want = engine_->app().keepAwake;
  if (want == screenSaverOff_) return;
  if (want)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
  screenSaverOff_ = want;
}

void Window::Poll(bool pump) {
  // Mouse positions come in window points, which differ from pixels on high-density
  // screens; both sizes are read afresh after every change of size or mode.
  auto layout = [&](Viewport& vp, int& ww, int& wh) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
    SDL_GetWindowSize(window_, &ww, &wh);
    vp = FitCanvas(ow, oh, engine::CanvasSize());
    if (ww > 0 && wh > 0 && (ww != ow || wh != oh)) vp = FitCanvas(ww, wh, engine::CanvasSize());
  };
  Viewport vp;
  int ww = 0, wh = 0;
  layout(vp, ww, wh);
  SDL_Event e;
  while (LoopWait::NextEvent(e, pump)) {
    if (wait_ && wait_->IsWake(e)) continue;
    if (e.type == SDL_POLLSENTINEL) continue;
    polledEvents_ = true;
    if (e.type == SDL_QUIT) closing_ = true;
    if (e.type == SDL_WINDOWEVENT) {
      // Unmapped or minimised: nothing is drawn until the window shows again, whole.
      if (e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_MINIMIZED) hidden_ = true;
      if (e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED ||
          e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
        hidden_ = false;
      // Without a window manager nothing holds the minimum size: the window keeps it itself.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && mode_ == Mode::Windowed &&
          (e.window.data1 < minWidth_ || e.window.data2 < minHeight_))
        SDL_SetWindowSize(window_, std::max(e.window.data1, minWidth_), std::max(e.window.data2, minHeight_));
      layout(vp, ww, wh);
      stale_ = true;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) Unsettle();
    }
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) stale_ = true;
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
      ToggleFullscreen();
      layout(vp, ww, wh);
      Unsettle();
    }
    // A video covers the game: the player's taps do not reach what lies under it.
    if (engine_->ads().watching() && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
                                      e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP))
      continue;
    input_.Handle(e, vp, ww, wh);
  }
}

bool Window::Shown() const {
  return !hidden_ && !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

double Window::IdleWait(bool still) const {
  return std::max(0.0, std::min(still ? kStillWait : kIdleWait, engine_->UntilDue(true)));
}

int Window::Run() {
  const Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  const Uint64 start = last;
  double planned = 0;  // how long the loop meant to wait before this frame
  wait_ = std::make_unique<LoopWait>(window_);
  std::function<void()> waker = wait_->Waker();
  webWakes_ = waker && engine_->web().WakeWith(std::move(waker));
  // SIGINT/SIGTERM end the loop like closing the window; the save is committed below.
  for (long long frame = 0; !closing_ && !engine_->app().quitRequested && !engine::QuitSignalled(); ++frame) {
    const Uint64 now = SDL_GetPerformanceCounter();
    // Game time runs on real time, also across an idle wait; a stall beyond the wait (a
    // dragged window) counts as a quarter second, not as a jump.
    double dt = std::min(planned + 0.25, double(now - last) / double(freq));
    last = now;
    // The routines that fell due while the loop slept run first, each in its turn; a stall
    // beyond the planned sleep is not caught up.
    if (!input_.busy()) dt = engine_->CatchUp(std::min(dt, planned), kMostCatchUpFrames) + std::max(0.0, dt - planned);

    // Woken without a word from the display (a reply, a timer), the loop reads SDL's queue
    // without asking the display again; SDL's own upkeep still runs at least once a second.
    const bool quiet = !wait_->ReadsDisplay(now);
    Poll(!quiet);
    const long long presentedBefore = presented_;
    const bool windowBusyBefore = fullscreenWait_ > 0 || settling_ > 0;
    CheckFullscreen();
    const bool keptAwake = screenSaverOff_;
    ApplyKeepAwake();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
    engine_->app().screenHeight = oh;
    input_.BeginFrame(*engine_, dt);
    engine_->Frame(dt);
    // The first frame has set every source's mute flag: the sound may now be heard.
    if (lateAudio_) {
      // The device takes its waiting sounds over (converting each clip) after the first
      // frame is shown, not before it.
      if (frame > 0) lateAudio_->Poll();
      if (frame == 0) lateAudio_->Resume();
    } else if (frame == 0) {
      if (auto* audio = dynamic_cast<SdlAudio*>(&engine_->audio())) audio->Resume();
    }

    // Present only what changed, and nothing while the window cannot be seen.
    bool animated = false;
    const double at = double(now - start) / double(freq);
    if (polledEvents_) activeAt_ = at;
    polledEvents_ = false;
    if (Shown()) {
      const std::uint64_t stamp = renderer_->KeptStamp(*engine_, animated);
      // What only moves by itself (smoke) is drawn at kAnimationRate.
      const bool moved = animated && at - drawnAt_ >= 1.0 / kAnimationRate - 0.002;
      if (stale_ || settling_ > 0 || stamp != stamp_ || moved) {
        // Over what the window still shows, only the places that changed are drawn and
        // shown: the smoke's, or what changed over a dialog's dim.
        const bool overShown = inPlace_ && !stale_ && settling_ == 0;
        const bool smokeOnly = overShown && stamp == stamp_;
        if (settling_ > 0) --settling_;
        drawnAt_ = at;
        activeAt_ = at;
        bool inPlace = smokeOnly && renderer_->RedrawSmoke(*engine_, drawnAt_);
        if (!inPlace && overShown)
          inPlace = renderer_->DrawChanged(*engine_, drawnAt_);
        else if (!inPlace)
          renderer_->Draw(*engine_, drawnAt_);
        stamp_ = stamp;
        stale_ = false;
        ++presented_;
        if (options_.afterDraw) options_.afterDraw(*this, frame);
        if (inPlace) {
          SDL_RenderFlush(sdlRenderer_);
          const std::vector<SDL_Rect>& shown = renderer_->redrawn();
          SDL_UpdateWindowSurfaceRects(window_, shown.data(), int(shown.size()));
        } else {
          SDL_RenderPresent(sdlRenderer_);
        }
        if (presented_ == 1 && options_.startedAt)
          engine::Log::Info(fmt::format(
              "first frame shown {:.0f} ms after the start",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *options_.startedAt)
                  .count()));
      } else if (options_.afterDraw) {
        options_.afterDraw(*this, frame);
      }
    } else {
      stale_ = true;
      if (options_.afterDraw) options_.afterDraw(*this, frame);
    }
    // The sound library and its codecs load while the first frame waits no more: loaded
    // beside that frame, their many mappings held up its drawing.
    if (soundAfterFirstFrame_) {
      soundAfterFirstFrame_ = false;
      lateAudio_->BeginOpening();
    }

    // While something is held or a reply is awaited, frames come at the target rate; while
    // something moves by itself, at the animation rate; otherwise the loop sleeps until
    // input or the next timed routine, and once it has been still a while, until the next
    // one that wants it on time.
    const int fps = engine_->app().targetFrameRate > 0 ? engine_->app().targetFrameRate : 60;
    // A fullscreen that was asked for is watched frame by frame until it comes, and a
    // window that changed is drawn afresh until it has settled.
    const bool waitingForWeb = !webWakes_ && engine_->web().inFlight() > 0;
    const bool busy = input_.busy() || (lateAudio_ && lateAudio_->opening()) || engine_->ads().watching() ||
                      fullscreenWait_ > 0 || settling_ > 0;
    const double spent = double(SDL_GetPerformanceCounter() - now) / double(freq);
    const bool still = !animated && at - activeAt_ >= kSettle;
    double wait = std::max(1.0 / fps - spent, IdleWait(still));
    // The smoke's next step is due one step after the last drawn frame, whatever woke the
    // loop since.
    if (animated && Shown()) {
      const double sinceStart = double(SDL_GetPerformanceCounter() - start) / double(freq);
      wait = std::min(wait, std::max(1.0 / fps - spent, drawnAt_ + 1.0 / kAnimationRate - sinceStart));
    }
    if (busy || waitingForWeb) wait = 1.0 / fps - spent;
    planned = std::max(0.0, wait);
    // Rounded up: a wake before the routine it waits for is due would cost another.
    const int waitMs = int(std::ceil(wait * 1000));
    // A reply that is all the loop waits for wakes it when it comes, not a frame later;
    // input waits meanwhile, no longer than a frame at the target rate.
    // A frame that drew, or a window that changed, may have had the display's words read
    // on the way: they are taken before the sleep.
    const bool spoke =
        !quiet || presented_ != presentedBefore || windowBusyBefore || busy || screenSaverOff_ != keptAwake;
    if (wait > 0.001 && !(waitingForWeb && !busy && !animated && engine_->web().Wait(waitMs)))
      wait_->Sleep(waitMs, spoke);
  }
  if (webWakes_) engine_->web().WakeWith({});
  wait_.reset();
  return 0;
}

namespace {

int RunOpened(Window& w, bool opened, const std::string& error, engine::Engine& engine, const WindowOptions& options) {
  int status = 1;
  if (opened) {
    status = w.Run();
    // A move by the window manager that is still queued would leave SDL's place of the
    // window out of date: the place stored must be where the window is.
    SDL_PumpEvents();
    if (!options.statePath.empty()) w.State().Save(options.statePath);
  } else {
    engine::Log::Warning("cannot open the window: " + error);
  }
  engine.prefs().Flush();
  return status;
}

}  // namespace

int RunWindow(engine::Engine& engine, const WindowOptions& options) {
  Window w(engine, options);
  std::string error;
  const bool opened = w.Open(error);
  return RunOpened(w, opened, error, engine, options);
}

int RunWindowWhileLoading(const WindowOptions& options, const std::function<engine::Engine&()>& load) {
  engine::Engine* engine = nullptr;
  std::unique_ptr<TextCache> text;
  std::exception_ptr failed;
  // The font library loads beside both, by the time the loader draws the words.
  std::jthread fonts([] {
    std::string error;
    TtfLibrary::Load(error);
  });
  // The loader also draws the words the scene shows once loaded, at the size asked for the
  // window, while the window opens: the font library is the loader's until it is joined, and
  // the window's drawing (which opens fonts) is made after that.
  std::thread loader([&] {
    try {
      engine = &load();
      // The banner's words too, where the game shows it from the start.
      const engine::Application& app = engine->app();
      text = PrepareText(engine->scene().root(), FitCanvas(options.width, options.height, engine::CanvasSize()),
                         engine->ads().bannerShown() ? options.height : 0, app.screenDpi);
    } catch (...) {
      failed = std::current_exception();
    }
  });
  Window w(options);
  std::string error;
  const bool opened = w.Open(error, true);
  loader.join();
  if (failed) std::rethrow_exception(failed);
  if (opened) w.MakeRenderer(text.get());
  text.reset();
  w.Attach(*engine);
  // The game never touched SDL while it loaded; its sound device opens alongside the frames
  // that follow the first.
  if (opened) w.OpenSoundAfterTheFirstFrame();
  return RunOpened(w, opened, error, *engine, options);
}

}  // namespace frontend
