#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Sends stderr to a file for the life of the object, with the log's terminal output on.
class CapturedStderr {
 public:
  explicit CapturedStderr(std::string path) : path_(std::move(path)) {
    engine::Log::SetQuiet(false);
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, STDERR_FILENO);
      close(fd);
    }
  }
  ~CapturedStderr() { Restore(); }
  // Puts stderr back and gives the lines written to it meanwhile.
  std::vector<std::string> Lines() {
    Restore();
    return ReadLines(path_);
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    engine::Log::SetQuiet(true);
  }
  std::string path_;
  int saved_ = -1;
};

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ft-log-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    engine::Log::SetQuiet(true);
    engine::Log::SetCapture(true);
    engine::Log::TakeCaptured();
  }
  void TearDown() override {
    engine::Log::CloseFile();
    engine::Log::SetCapture(false);
    engine::Log::SetQuiet(false);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(LogTest, CapturesLinesWithTheirLevelInOrder) {
  engine::Log::Info("View Ad");
  engine::Log::Warning("clock failed");
  EXPECT_EQ(engine::Log::TakeCaptured(), (std::vector<std::string>{"info: View Ad", "warning: clock failed"}));
  EXPECT_TRUE(engine::Log::TakeCaptured().empty());
}

TEST_F(LogTest, FileGetsLinesOnlyAfterOpeningAndAppends) {
  std::string path = dir_ + "/factorytown.log";
  engine::Log::Info("before");
  ASSERT_TRUE(engine::Log::OpenFile(path));
  engine::Log::Info("first run");
  // Readable before close: every line is flushed as it is written.
  EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"info: first run"}));
  engine::Log::CloseFile();
  engine::Log::Info("between");
  ASSERT_TRUE(engine::Log::OpenFile(path));
  engine::Log::Warning("second run");
  EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"info: first run", "warning: second run"}));
}

TEST_F(LogTest, RepeatedLinesAreWrittenOnceThenCounted) {
  std::string path = dir_ + "/factorytown.log";
  ASSERT_TRUE(engine::Log::OpenFile(path));
  for (int i = 0; i < 100; ++i) engine::Log::Info("saved");
  engine::Log::Warning("clock failed");
  engine::Log::Info("saved");
  engine::Log::Info("saved");
  engine::Log::CloseFile();
  EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"info: saved", "info: (the line above repeated 99 more times)",
                                                       "warning: clock failed", "info: saved",
                                                       "info: (the line above repeated 1 more times)"}));
  EXPECT_EQ(engine::Log::TakeCaptured().size(), 103u);  // tests still see every line
}

// The terminal gets warnings only, unless information lines are asked for; the file
// gets everything either way.
TEST_F(LogTest, InformationLinesReachTheTerminalOnlyWhenAsked) {
  const std::string path = dir_ + "/factorytown.log";
  ASSERT_TRUE(engine::Log::OpenFile(path));
  CapturedStderr terminal(dir_ + "/stderr.txt");
  engine::Log::SetInfoToTerminal(false);
  engine::Log::Info("saved");
  engine::Log::Info("saved");
  engine::Log::Warning("clock failed");
  engine::Log::SetInfoToTerminal(true);
  engine::Log::Info("verbose");
  EXPECT_EQ(terminal.Lines(), (std::vector<std::string>{"warning: clock failed", "info: verbose"}));
  EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"info: saved", "info: (the line above repeated 1 more times)",
                                                       "warning: clock failed", "info: verbose"}));
}

// A newly opened file starts its own count: its first line is written to it even when it
// repeats the last line of the file before (or of the terminal before any file).
TEST_F(LogTest, EachFileStartsItsOwnCountOfRepeats) {
  const std::string first = dir_ + "/first.log", second = dir_ + "/second.log";
  engine::Log::Info("saved");
  ASSERT_TRUE(engine::Log::OpenFile(first));
  engine::Log::Info("saved");
  engine::Log::Info("saved");
  ASSERT_TRUE(engine::Log::OpenFile(second));  // replaces the first without a close
  engine::Log::Info("saved");
  engine::Log::CloseFile();
  ASSERT_TRUE(engine::Log::OpenFile(first));
  engine::Log::Info("saved");
  engine::Log::CloseFile();
  EXPECT_EQ(ReadLines(first),
            (std::vector<std::string>{"info: saved", "info: (the line above repeated 1 more times)", "info: saved"}));
  EXPECT_EQ(ReadLines(second), (std::vector<std::string>{"info: saved"}));
}

// The process ends in the middle of a run of repeats: the count still reaches the file.
TEST_F(LogTest, TheLastCountOfRepeatsReachesTheFileAtExit) {
  // The child process runs this test anew (its own fixture): it finds the file by name.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* shared = std::getenv("FT_LOG_TEST_EXIT_DIR");
  const std::string path = (shared ? std::string(shared) : dir_) + "/factorytown.log";
  ASSERT_EQ(setenv("FT_LOG_TEST_EXIT_DIR", dir_.c_str(), 1), 0);
  EXPECT_EXIT(
      {
        std::filesystem::remove_all(dir_);
        if (!engine::Log::OpenFile(path)) std::_Exit(3);
        for (int i = 0; i < 5; ++i) engine::Log::Info("routine");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  unsetenv("FT_LOG_TEST_EXIT_DIR");
  EXPECT_EQ(ReadLines(path),
            (std::vector<std::string>{"info: routine", "info: (the line above repeated 4 more times)"}));
}

// A log that cannot be used is refused, never followed or waited on, and the terminal is
// told which file and why; warnings still reach the terminal after it.
TEST_F(LogTest, AnUnusableFileIsRefusedWithAWarningOnTheTerminal) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path, const std::string& dir)> plant;
    const char* why;
  };
  const Case cases[] = {
      {"symlink",
       [](const std::string& p, const std::string& d) { ASSERT_EQ(symlink((d + "/target").c_str(), p.c_str()), 0); },
       "symbolic link"},
      {"dangling symlink",
       [](const std::string& p, const std::string& d) { ASSERT_EQ(symlink((d + "/nowhere").c_str(), p.c_str()), 0); },
       "symbolic link"},
      {"fifo", [](const std::string& p, const std::string&) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "not a regular file"},
      {"folder", [](const std::string& p, const std::string&) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }, "folder"},
      {"missing folder", [](const std::string&, const std::string&) {}, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sub = dir_ + "/" + std::to_string(&c - cases);
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    const std::string path =
        std::string(c.name) == "missing folder" ? sub + "/gone/factorytown.log" : sub + "/factorytown.log";
    { std::ofstream(sub + "/target") << "someone else's file\n"; }
    c.plant(path, sub);
    CapturedStderr terminal(sub + "/stderr.txt");
    auto opened = std::async(std::launch::async, [&] { return engine::Log::OpenFile(path); });
    if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // Let a blocked open go so that the test ends: unblocked by a reader of the pipe.
      const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
      opened.wait();
      if (reader >= 0) close(reader);
      ADD_FAILURE() << "opening the log waited for a reader";
      continue;
    }
    EXPECT_FALSE(opened.get());
    engine::Log::Warning("clock failed");
    const auto lines = terminal.Lines();
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("warning: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "warning: clock failed");
    EXPECT_EQ(ReadLines(sub + "/target"), (std::vector<std::string>{"someone else's file"}));
  }
}

TEST_F(LogTest, OpenFileFailsForAMissingFolder) {
  EXPECT_FALSE(engine::Log::OpenFile(dir_ + "/no/such/folder/log"));
  engine::Log::Info("still works");
  const auto lines = engine::Log::TakeCaptured();
  ASSERT_EQ(lines.size(), 2u);  // the warning about the file, then the line
  EXPECT_EQ(lines[1], "info: still works");
}

TEST_F(LogTest, LinesFromManyThreadsStayWhole) {
  std::string path = dir_ + "/threads.log";
  ASSERT_TRUE(engine::Log::OpenFile(path));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      // Each line differs from the one before, so none is folded into a repeat count.
      for (int i = 0; i < 200; ++i)
        engine::Log::Info(std::string(50, static_cast<char>('a' + t)) + std::to_string(100 + i));
    });
  }
  for (auto& th : threads) th.join();
  auto lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 800u);
  for (const auto& line : lines) {
    ASSERT_EQ(line.size(), 59u) << line;
    EXPECT_EQ(line.find_first_not_of(line[6], 6), 56u) << line;
  }
  EXPECT_EQ(engine::Log::TakeCaptured().size(), 800u);
}

}  // namespace
