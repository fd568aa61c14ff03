#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
  const std::string path = dir_ + "/factorytown.log", terminal = dir_ + "/stderr.txt";
  ASSERT_TRUE(engine::Log::OpenFile(path));
  engine::Log::SetQuiet(false);
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int fd = open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  dup2(fd, STDERR_FILENO);
  engine::Log::SetInfoToTerminal(false);
  engine::Log::Info("saved");
  engine::Log::Info("saved");
  engine::Log::Warning("clock failed");
  engine::Log::SetInfoToTerminal(true);
  engine::Log::Info("verbose");
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(fd);
  engine::Log::SetQuiet(true);
  EXPECT_EQ(ReadLines(terminal), (std::vector<std::string>{"warning: clock failed", "info: verbose"}));
  EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"info: saved", "info: (the line above repeated 1 more times)",
                                                       "warning: clock failed", "info: verbose"}));
}

TEST_F(LogTest, OpenFileFailsForAMissingFolder) {
  EXPECT_FALSE(engine::Log::OpenFile(dir_ + "/no/such/folder/log"));
  engine::Log::Info("still works");
  EXPECT_EQ(engine::Log::TakeCaptured().size(), 1u);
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
