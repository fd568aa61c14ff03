#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frontend/InputMapper.h"
#include "frontend/Renderer.h"
#include "frontend/WindowState.h"

namespace engine {
class Engine;
}

namespace frontend {

class Window;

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
  // Called after each frame is drawn, before it is shown (tools and window tests: push
  // events, take screenshots). `frame` counts from 0.
  std::function<void(Window&, long long frame)> afterDraw;
};

// The game's window: a resizable window with the 1280x720 canvas letterboxed into it, no
// smaller than the size that keeps its texts readable. F11 toggles fullscreen; where a
// real fullscreen is refused (no window manager, or one that will not), the window turns
// borderless and covers its display instead. The layout follows the window's real size
// after every change. The frame rate follows the application's target; the screen saver
// is held off while the application asks to keep the screen awake.
class Window {
 public:
  Window(engine::Engine& engine, WindowOptions options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window; false with `error` set when it cannot.
  bool Open(std::string& error);
  // Runs frames until the game quits or the window is closed; returns the exit status.
  int Run();

  void ToggleFullscreen();
  // Fullscreen, real or borderless.
  bool fullscreen() const { return mode_ != Mode::Windowed; }
  // Where the window is and how big, as the next start should open it.
  WindowState State() const;
  void RequestClose() { closing_ = true; }
  bool Screenshot(const std::string& path);
  const Viewport& viewport() const { return renderer_->viewport(); }
  SDL_Window* sdl() const { return window_; }

 private:
  enum class Mode { Windowed, Fullscreen, Borderless };
  void Poll();
  void ApplyKeepAwake();
  void SetIcon();
  // The desktop area of the display the window is on.
  SDL_Rect DisplayBounds() const;
  void EnterBorderless();
  // Falls back to borderless when a requested fullscreen has not come after a while.
  void CheckFullscreen();

  engine::Engine& engine_;
  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  InputMapper input_;
  bool closing_ = false;
  bool screenSaverOff_ = false;
  bool videoInit_ = false;
  Mode mode_ = Mode::Windowed;
  int fullscreenWait_ = 0;  // frames left for a requested fullscreen to come
  // The windowed place and size, restored when fullscreen ends.
  SDL_Rect windowed_{0, 0, 0, 0};
};

// Opens the window and runs the game in it; flushes the preferences at the end.
// Returns 0, or 1 when no window could be opened (reported in the log).
int RunWindow(engine::Engine& engine, const WindowOptions& options);

}  // namespace frontend
