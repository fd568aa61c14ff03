#include <gtest/gtest.h>

#include <fstream>

#include "engine/Log.h"
#include "frontend/WindowState.h"
#include "tests/support/TempDir.h"

namespace {

using frontend::WindowState;

TEST(WindowStateTest, RoundTripsAndAMissingFileIsAFirstStart) {
  TempDir dir;
  const WindowState none = WindowState::Load(dir.File("window.ini"));
  EXPECT_FALSE(none.HasSize());
  EXPECT_FALSE(none.x);
  EXPECT_FALSE(none.fullscreen);

  WindowState s;
  s.x = -20;
  s.y = 35;
  s.width = 1100;
  s.height = 650;
  s.fullscreen = true;
  ASSERT_TRUE(s.Save(dir.File("window.ini")));
  const WindowState back = WindowState::Load(dir.File("window.ini"));
  EXPECT_EQ(back.x, -20);
  EXPECT_EQ(back.y, 35);
  EXPECT_EQ(back.width, 1100);
  EXPECT_EQ(back.height, 650);
  EXPECT_TRUE(back.fullscreen);
  EXPECT_FALSE(std::filesystem::exists(dir.File("window.ini.tmp")));
  EXPECT_FALSE(s.Save(dir.File("no/such/folder/window.ini")));
}

// A damaged file: each line that cannot be read is logged and left out; a size or a
// place given by half is dropped whole.
TEST(WindowStateTest, LinesThatCannotBeReadAreLeftOut) {
  struct Case {
    std::string text;
    int width, height;
    bool placed, fullscreen;
    std::size_t warnings;
  };
  const Case cases[] = {
      {"width=1000\nheight=600\nx=5\ny=6\nfullscreen=1\n", 1000, 600, true, true, 0},
      {"width=1000\nheight=abc\nx=5\ny=6\n", 0, 0, true, false, 1},
      {"width=-3\nheight=600\n", 0, 0, false, false, 1},
      {"width=1000\nheight=600\nx=5\n", 1000, 600, false, false, 0},
      {"width=1000\nheight=600\nfullscreen=2\ncolour=blue\nnonsense\n", 1000, 600, false, false, 3},
      {"width=99999999999999999999\nheight=600\n", 0, 0, false, false, 1},
      {std::string("\0\xff\n", 3) + "width=800\nheight=700\n", 800, 700, false, false, 1},
  };
  engine::Log::SetQuiet(true);
  engine::Log::SetCapture(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    std::ofstream(dir.File("window.ini")) << c.text;
    engine::Log::TakeCaptured();
    const WindowState s = WindowState::Load(dir.File("window.ini"));
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    EXPECT_EQ(s.x.has_value(), c.placed);
    EXPECT_EQ(s.fullscreen, c.fullscreen);
    EXPECT_EQ(engine::Log::TakeCaptured().size(), c.warnings);
  }
  engine::Log::SetCapture(false);
  engine::Log::SetQuiet(false);
}

}  // namespace
