#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "engine/Log.h"
#include "frontend/WindowState.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

namespace {

using frontend::WindowState;

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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

// The file is written through a temporary file of its own making: whatever lies at the
// temporary name (a link to someone's file, a stale temporary of a crash) is replaced, not
// written through; the file left is readable by its owner alone. Where the temporary
// cannot be made, one line is logged and the old file stays as it was.
TEST(WindowStateTest, SavingNeverWritesThroughWhatLiesAtTheTemporaryName) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> plant;
    bool saved;
  };
  const Case cases[] = {
      {"a link to the test's file",
       [](const TempDir& d) { std::filesystem::create_symlink(d.File("mine.txt"), d.File("window.ini.tmp")); }, true},
      {"a dangling link",
       [](const TempDir& d) { std::filesystem::create_symlink(d.File("nowhere"), d.File("window.ini.tmp")); }, true},
      {"a stale temporary", [](const TempDir& d) { std::ofstream(d.File("window.ini.tmp")) << "width=1\n"; }, true},
      {"a folder in its way",
       [](const TempDir& d) { std::filesystem::create_directories(d.File("window.ini.tmp/inside")); }, false},
  };
  WindowState s;
  s.x = 10;
  s.y = 20;
  s.width = 1000;
  s.height = 600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::ofstream(dir.File("mine.txt")) << "mine\n";
    std::ofstream(dir.File("window.ini")) << "width=1100\nheight=700\n";
    ASSERT_EQ(::chmod(dir.File("window.ini").c_str(), 0644), 0);
    c.plant(dir);
    CapturedLog log;
    EXPECT_EQ(s.Save(dir.File("window.ini")), c.saved);
    EXPECT_EQ(log.Take().size(), c.saved ? 0u : 1u);
    EXPECT_EQ(Read(dir.File("mine.txt")), "mine\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere")));
    struct stat st {};
    ASSERT_EQ(::lstat(dir.File("window.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    if (c.saved) {
      EXPECT_EQ(st.st_mode & 07777, 0600u);
      EXPECT_EQ(WindowState::Load(dir.File("window.ini")).width, 1000);
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.File("window.ini.tmp"))));
    } else {
      EXPECT_EQ(Read(dir.File("window.ini")), "width=1100\nheight=700\n");
    }
  }
}

// Only a small regular file is read: anything else is ignored whole with one line, and
// reading it never blocks (a named pipe with no writer).
TEST(WindowStateTest, OnlyASmallRegularFileIsRead) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"a huge file",
       [](const std::string& p) {
         std::ofstream out(p);
         out << "width=1000\nheight=600\n";
         for (int i = 0; i < 100000; ++i) out << "#\n";
       }},
      {"a long first line",
       [](const std::string& p) { std::ofstream(p) << "width=1000\nheight=600\n"
                                                   << std::string(1 << 20, 'x'); }},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
      {"a named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a link to a device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir.File("window.ini"));
    CapturedLog log;
    const WindowState s = WindowState::Load(dir.File("window.ini"));
    EXPECT_FALSE(s.HasSize());
    EXPECT_FALSE(s.x);
    EXPECT_EQ(log.Take().size(), 1u);
  }
}

// The window brought within the usable area of its display: a side larger than the area
// made to fit it with the window manager's frame (one that fits by itself is kept), none
// smaller than the least readable size unless the area itself is, and a remembered corner
// moved just enough that the whole window, frame and all, lies inside (the title bar
// first, where it cannot all fit).
TEST(WindowStateTest, FitBringsTheWindowWithinTheUsableArea) {
  using Rect = WindowState::Rect;
  using Frame = WindowState::Frame;
  struct Case {
    const char* what;
    Rect window;
    bool placed;
    Rect usable;
    Frame frame;
    Rect want;
  };
  const Rect screen{0, 0, 1280, 800};
  const Frame openbox{1, 23, 1, 4};
  const Case cases[] = {
      {"fits as it is", {200, 100, 1000, 600}, true, screen, {}, {200, 100, 1000, 600}},
      {"fits with its frame", {200, 100, 1000, 600}, true, screen, openbox, {200, 100, 1000, 600}},
      {"huge, centred", {0, 0, 100000, 100000}, false, screen, {}, {0, 0, 1280, 800}},
      {"huge, centred, framed", {7, 9, 20000, 12000}, false, screen, openbox, {7, 9, 1278, 773}},
      {"huge, placed", {300, 200, 8000, 8000}, true, screen, {}, {0, 0, 1280, 800}},
      {"huge, placed, framed", {300, 200, 20000, 12000}, true, screen, openbox, {0, 0, 1278, 773}},
      {"as large as the display, its frame past the edges",
       {0, 0, 1280, 720},
       false,
       screen,
       openbox,
       {0, 0, 1280, 720}},
      {"as wide as the display, placed", {50, 40, 1280, 720}, true, screen, openbox, {0, 40, 1280, 720}},
      {"as high as the display and too wide", {0, 0, 1300, 800}, true, screen, openbox, {0, 0, 1278, 800}},
      {"off the bottom right", {1000, 500, 1000, 600}, true, screen, {}, {280, 200, 1000, 600}},
      {"framed, off the bottom right", {600, 500, 1000, 600}, true, screen, openbox, {278, 173, 1000, 600}},
      {"off the top left", {-50, -30, 1000, 600}, true, screen, openbox, {0, 0, 1000, 600}},
      {"too small", {10, 10, 500, 300}, true, screen, {}, {10, 10, 960, 540}},
      {"a display smaller than the least size", {10, 10, 1000, 600}, true, {0, 0, 800, 480}, {}, {0, 0, 800, 480}},
      {"the least size on a display of that size, framed",
       {0, 0, 960, 540},
       true,
       {0, 0, 960, 540},
       openbox,
       {0, 0, 960, 540}},
      {"a second display below a panel", {1000, 0, 1000, 600}, true, {1280, 30, 1920, 1050}, {}, {1280, 30, 1000, 600}},
      {"left of a display at negative places",
       {-3000, 10, 1000, 600},
       true,
       {-1920, 0, 1920, 1080},
       {},
       {-1920, 10, 1000, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rect got = WindowState::Fit(c.window, c.placed, c.usable, c.frame);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.w, c.want.w);
    EXPECT_EQ(got.h, c.want.h);
  }
}

}  // namespace
