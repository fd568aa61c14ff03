// WINDOW TEST UNDER XVFB: a real window on a virtual X display, clicked with a
// synthesized SDL mouse event. It draws this file's own small scene, not the game.
// The parent test re-runs this test binary on a display of its own (skipped when Xvfb
// is not installed); the child opens the window, clicks, and writes a screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/Widgets.h"
#include "frontend/Window.h"
#include "scene/Art.h"
#include "tests/frontend/FrontendTestUtil.h"

namespace {

constexpr const char* kChildEnv = "FT_WINDOW_TEST_OUT";

bool HaveXvfb() {
  return std::system("command -v Xvfb >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") == 0;
}

// The child: a grey panel that a button turns green.
TEST(WindowXvfbChild, ClickTurnsThePanelGreen) {
  const char* out = std::getenv(kChildEnv);
  if (!out) GTEST_SKIP() << "runs only inside the Xvfb test below";
  engine::SetCanvasSize({1280, 720});
  engine::Engine e;
  RegisterArt(e.resources);
  auto& panel = Box(e, "panel", nullptr, 0, 100, 500, 200);
  auto& img = panel.AddComponent<engine::Image>();
  img.color = {0.5f, 0.5f, 0.5f, 1};
  auto& press = Box(e, "Press", nullptr, 0, -200, 200, 80);
  int clicks = 0;
  press.AddComponent<engine::Button>().AddListener([&] {
    ++clicks;
    img.color = {0, 1, 0, 1};
  });
  e.Boot();

  frontend::WindowOptions opt;
  opt.width = 960;  // not 16:9 at first: letterboxed
  opt.height = 720;
  opt.afterDraw = [&](frontend::Window& w, long long frame) {
    if (frame == 5) {
      // Where the button is in window coordinates, through the window's own mapping.
      const engine::Vec2 at = w.viewport().ToPixel({0, -200});
      SDL_Event ev{};
      ev.type = SDL_MOUSEBUTTONDOWN;
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.state = SDL_PRESSED;
      ev.button.x = int(at.x);
      ev.button.y = int(at.y);
      ev.button.windowID = SDL_GetWindowID(w.sdl());
      SDL_PushEvent(&ev);
      ev.type = SDL_MOUSEBUTTONUP;
      ev.button.state = SDL_RELEASED;
      SDL_PushEvent(&ev);
    }
    if (frame == 20) {
      EXPECT_TRUE(w.Screenshot(out));
      w.RequestClose();
    }
  };
  EXPECT_EQ(frontend::RunWindow(e, opt), 0);
  EXPECT_EQ(clicks, 1);
}

TEST(WindowXvfb, RealWindowTakesAClickAndDrawsTheResult) {
  if (std::getenv(kChildEnv)) GTEST_SKIP();
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb or xauth is not installed";
  const std::string png = TempPng("xvfb");
  // GL drivers leak in ways that are not ours: leak checks off, and the software renderer.
  const std::string cmd = std::string("env ") + kChildEnv + "=" + png +
                          " SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software ASAN_OPTIONS=detect_leaks=0 "
                          "'" FT_SOURCE_DIR "/tests/support/own-display.sh' -s 1280x1024x24 /proc/" +
                          std::to_string(::getpid()) + "/exe --gtest_filter=WindowXvfbChild.* >" + png + ".log 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(status, 0) << "child failed; see " << png << ".log";
  const Picture p = LoadPicture(png);
  ASSERT_TRUE(p.ok()) << "no screenshot";
  EXPECT_EQ(p.w, 960);
  EXPECT_EQ(p.h, 720);
  // 960x720 holds the canvas at 0.75: 960x540 with bars of 90 above and below.
  EXPECT_EQ(p.Count(0, 0, 960, 90, 0, 0, 0, 2), 960 * 90) << "top bar";
  const int cx = 480, cy = 90 + int((360 - 100) * 0.75f);
  EXPECT_GT(p.Count(cx - 150, cy - 60, cx + 150, cy + 60, 0, 255, 0, 30), 300 * 120 * 9 / 10) << "panel turned green";
  if (status == 0 && !HasFailure()) {
    std::remove(png.c_str());
    std::remove((png + ".log").c_str());
  }
}

}  // namespace
