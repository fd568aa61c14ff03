#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "frontend/InputMapper.h"
#include "frontend/Renderer.h"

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
  // Called after each frame is drawn, before it is shown (tools and window tests: push
  // events, take screenshots). `frame` counts from 0.
  std::function<void(Window&, long long frame)> afterDraw;
};

// The game's window: a resizable window with the 1280x720 canvas letterboxed into it.
// F11 toggles fullscreen; the frame rate follows the application's target; the screen
// saver is held off while the application asks to keep the screen awake.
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
  void RequestClose() { closing_ = true; }
  bool Screenshot(const std::string& path);
  const Viewport& viewport() const { return renderer_->viewport(); }
  SDL_Window* sdl() const { return window_; }

 private:
  void Poll();
  void ApplyKeepAwake();

  engine::Engine& engine_;
  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  InputMapper input_;
  bool closing_ = false;
  bool screenSaverOff_ = false;
  bool videoInit_ = false;
};

// Opens the window and runs the game in it; flushes the preferences at the end.
// Returns 0, or 1 when no window could be opened (reported in the log).
int RunWindow(engine::Engine& engine, const WindowOptions& options);

}  // namespace frontend
