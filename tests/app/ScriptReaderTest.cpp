#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/HeadlessDriver.h"
#include "app/ScriptReader.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestScene.h"

namespace {

using Result = ScriptReader::Result;

// A pipe whose read end the reader reads; the write end stays with the test.
struct PipeFixture : ::testing::Test {
  int fds[2] = {-1, -1};
  void SetUp() override { ASSERT_EQ(::pipe(fds), 0); }
  void TearDown() override {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void Write(const std::string& text) { ASSERT_EQ(::write(fds[1], text.data(), text.size()), ssize_t(text.size())); }
  void CloseWriter() {
    ::close(fds[1]);
    fds[1] = -1;
  }
};

// What is pending is done before the reader waits, and only then: lines that are already
// there are read without it.
TEST_F(PipeFixture, TheWaitHookRunsOnlyBeforeAReadThatWouldWait) {
  ScriptReader reader(fds[0], "pipe");
  int waits = 0;
  reader.OnWait([&] {
    ++waits;
    // What the other end sends once the pending work is done.
    Write("third\n");
    CloseWriter();
  });
  Write("first\nsecond\n");
  std::string line;
  ASSERT_EQ(reader.Next(line), Result::Line);
  EXPECT_EQ(line, "first");
  ASSERT_EQ(reader.Next(line), Result::Line);
  EXPECT_EQ(line, "second");
  EXPECT_EQ(waits, 0);
  ASSERT_EQ(reader.Next(line), Result::Line);
  EXPECT_EQ(line, "third");
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(reader.Next(line), Result::End);
  EXPECT_EQ(waits, 1) << "a closed pipe does not wait";
}

// A line split over many reads is put together; a long one is skipped over many reads.
TEST_F(PipeFixture, LinesSpanReadsAndALongOneIsSkippedToItsNewline) {
  ScriptReader reader(fds[0], "pipe");
  std::string line;
  const std::string pieces[] = {"fra", "mes", " 3\n" + std::string(40000, 'x'), std::string(40000, 'x'), "\nquit"};
  std::size_t next = 0;
  reader.OnWait([&] {
    if (next < std::size(pieces)) Write(pieces[next++]);
    if (next == std::size(pieces)) CloseWriter();
  });
  ASSERT_EQ(reader.Next(line), Result::Line);
  EXPECT_EQ(line, "frames 3");
  EXPECT_EQ(reader.Next(line), Result::TooLong);
  ASSERT_EQ(reader.Next(line), Result::Line);
  EXPECT_EQ(line, "quit");
  EXPECT_EQ(reader.Next(line), Result::End);
}

// A read that fails is not the end of the script: the run says so and exits with 2.
TEST(ScriptReaderTest, AFailedReadIsAnErrorOfTheRun) {
  TempDir dir;
  const int fd = ::open(dir.path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ScriptReader reader(fd, "folder");
  std::string line;
  EXPECT_EQ(reader.Next(line), Result::Failed);
  EXPECT_EQ(reader.failure(), "Is a directory");

  engine::Engine engine;
  BuildTestScene(engine);
  std::ostringstream out, err;
  HeadlessDriver driver(engine, {}, out, err);
  ScriptReader again(fd, "folder");
  EXPECT_EQ(driver.Run(again), 2);
  EXPECT_EQ(err.str(), "error: cannot read script folder after line 0: Is a directory\n");
  ::close(fd);
}

}  // namespace
