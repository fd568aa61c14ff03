#pragma once

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frontend/InputMapper.h"
#include "frontend/LoopWait.h"
#include "frontend/Renderer.h"
#include "frontend/WindowState.h"

namespace engine {
class Engine;
}

namespace frontend {

class Window;
class LateAudio;

struct WindowOptions {
  std::string title = "Factory Town";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  // Where the window opens (desktop pixels); centred when unset or off every display.
  std::optional<int> x, y;
  // The file that remembers the window's size, position and fullscreen at close; empty:
  // nothing is remembered.
  std::string statePath;
  // The resource path of the sprite shown as the window's icon.
  std::string icon = "Building/factory";
  // Called after each frame, before a drawn one is shown (tools and window tests: push
  // events, take screenshots). `frame` counts from 0; a frame where nothing changed is
  // not drawn, and idle frames come only as often as input and timed routines need.
  std::function<void(Window&, long long frame)> afterDraw;
  // When the program started: the log tells how long the first frame took to show.
  std::optional<std::chrono::steady_clock::time_point> startedAt;
};

// True when the machine has a graphics device that OpenGL can draw on.
bool HasGraphicsDevice();

// The game's window: a resizable window with the 1280x720 canvas letterboxed into it, no
// smaller than the size that keeps its texts readable. F11 toggles fullscreen; where a
// real fullscreen is refused (no window manager, or one that will not), the window turns
// borderless and covers its display instead. The layout follows the window's real size
// after every change. The frame rate follows the application's target; the screen saver
// is held off while the application asks to keep the screen awake.
class Window {
 public:
  Window(engine::Engine& engine, WindowOptions options);
  // A window that can open before the game it shows exists; Attach gives the game.
  explicit Window(WindowOptions options);
  void Attach(engine::Engine& engine);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and its renderer; false with `error` set when it cannot. With
  // `drawLater`, the game's drawing on that renderer is made by MakeRenderer.
  bool Open(std::string& error, bool drawLater = false);
  // The game's drawing on the opened renderer, its texts' cache adopting `prepared`'s words
  // and fonts when given (see PrepareText).
  void MakeRenderer(TextCache* prepared);
  // Runs frames until the game quits or the window is closed; returns the exit status.
  int Run();
  // Run starts opening the game's late sound device once its first frame is through.
  void OpenSoundAfterTheFirstFrame() { soundAfterFirstFrame_ = lateAudio_ != nullptr; }

  // The longest an idle loop sleeps without input while the picture is changing: per-frame
  // texts are never further behind than this, and the engine's fixed steps (at most ten a
  // frame) keep up with the time that passed. Only the routines that want it on time wake
  // it sooner; the others run at the next wake, in turn.
  static constexpr double kIdleWait = 0.15;
  // Once nothing was shown or put in for kSettle, the loop sleeps up to kStillWait, so the
  // save commits at most kStillWait late.
  static constexpr double kSettle = 1.5;
  static constexpr double kStillWait = 0.5;
  // The most frames a wake runs to catch up the routines that fell due while it slept.
  static constexpr int kMostCatchUpFrames = 64;
  // Frames a second for what moves by itself (the work smoke): the steps it moves in.
  static constexpr double kAnimationRate = Smoke::kRate;

  void ToggleFullscreen();
  // Fullscreen, real or borderless.
  bool fullscreen() const { return mode_ != Mode::Windowed; }
  // Where the window is and how big, as the next start should open it.
  WindowState State() const;
  void RequestClose() { closing_ = true; }
  bool Screenshot(const std::string& path);
  const Viewport& viewport() const { return renderer_->viewport(); }
  SDL_Window* sdl() const { return window_; }
  // Frames drawn and shown so far.
  long long presented() const { return presented_; }

 private:
  enum class Mode { Windowed, Fullscreen, Borderless };
  // `pump`: SDL reads the display first; without, only what is queued already is taken.
  void Poll(bool pump);
  void ApplyKeepAwake();
  bool Shown() const;
  // How long the loop may sleep when nothing moves: until the next timed routine that wants
  // the loop on time, at most kIdleWait, or while `still` at most kStillWait.
  double IdleWait(bool still) const;
  void SetIcon();
  // The desktop area of the display the window is on.
  SDL_Rect DisplayBounds() const;
  void EnterBorderless();
  // Falls back to borderless when a requested fullscreen has not come after a while.
  void CheckFullscreen();
  // The window changed size or mode: without a window manager the X server may
  // apply a new size only after the frame drawn for it, and may not say so again, so a
  // few frames are drawn afresh at the full rate until it has settled.
  void Unsettle() {
    stale_ = true;
    settling_ = kSettleFrames;
  }
  static constexpr int kSettleFrames = 10;

  engine::Engine* engine_ = nullptr;
  LateAudio* lateAudio_ = nullptr;  // the engine's audio, when its device opens late
  bool soundAfterFirstFrame_ = false;
  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  InputMapper input_;
  bool closing_ = false;
  bool screenSaverOff_ = false;
  bool videoInit_ = false;
  bool hidden_ = false;
  // The shown frame no longer matches the window (exposed, resized, shown again).
  bool stale_ = true;
  std::uint64_t stamp_ = 0;
  bool inPlace_ = false;  // the renderer draws into the window's own surface
  double drawnAt_ = 0;
  // When the loop last drew a frame or had an event.
  double activeAt_ = 0;
  bool polledEvents_ = false;
  std::unique_ptr<LoopWait> wait_;  // while Run runs
  // The web fetch wakes the loop when a reply is ready: the loop sleeps while one is awaited.
  bool webWakes_ = false;
  long long presented_ = 0;
  int settling_ = 0;  // frames still drawn afresh after a change of the window
  Mode mode_ = Mode::Windowed;
  int fullscreenWait_ = 0;  // frames left for a requested fullscreen to come
  // The windowed place and size, restored when fullscreen ends, and the frame it had.
  SDL_Rect windowed_{0, 0, 0, 0};
  WindowState::Frame windowedFrame_;
  // The least size the window keeps: the readable one, or its display's where that is smaller.
  int minWidth_ = WindowState::kMinWidth, minHeight_ = WindowState::kMinHeight;
};

// Opens the window and runs the game in it; flushes the preferences at the end.
// Returns 0, or 1 when no window could be opened (reported in the log).
int RunWindow(engine::Engine& engine, const WindowOptions& options);
// The same for a game that `load` builds on another thread while this one opens the window
// and its renderer, which SDL wants on the main thread; `load` must not call SDL. A window
// game's LateAudio starts opening its device once the window is open and the game loaded.
int RunWindowWhileLoading(const WindowOptions& options, const std::function<engine::Engine&()>& load);

}  // namespace frontend
