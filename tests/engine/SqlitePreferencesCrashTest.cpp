#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>

#include "engine/Log.h"
#include "engine/SqlitePreferences.h"
#include "tests/engine/SaveTestUtil.h"

using engine::SqlitePreferences;

namespace {

// The counter and 46 keys derived from it: a save is consistent when all agree.
constexpr int kIntKeys = 38;
constexpr int kTextKeys = 8;

int DerivedInt(int counter, int i) {
  return counter * 7 + i;
}
std::string DerivedText(int counter, int i) {
  std::size_t size = i < 2 ? 100 : i < 6 ? 400 : 2300;
  return std::to_string(counter) + ":" + std::string(size, char('a' + i));
}

double RealNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Plays the game's save pattern until it is killed; reports each committed counter. With
// `flushEveryFrame` it commits back to back, so that most kills land inside a transaction.
[[noreturn]] void WriteUntilKilled(const std::string& path, int reportFd, bool flushEveryFrame) {
  alarm(30);  // never outlives a parent that failed to kill it
  engine::Log::SetQuiet(true);
  std::vector<std::string> intKeys, textKeys;
  for (int i = 0; i < kIntKeys; ++i) intKeys.push_back("k" + std::to_string(i));
  for (int i = 0; i < kTextKeys; ++i) textKeys.push_back("s" + std::to_string(i));
  SqlitePreferences store(path);
  int counter = store.GetInt("counter", 0);
  for (;;) {
    ++counter;
    store.SetInt("counter", counter);
    for (int i = 0; i < kIntKeys; ++i) store.SetInt(intKeys[i], DerivedInt(counter, i));
    for (int i = 0; i < kTextKeys; ++i) store.SetString(textKeys[i], DerivedText(counter, i));
    int before = store.commitCount();
    if (flushEveryFrame) {
      store.Flush();
    } else {
      store.Tick(RealNow());
      usleep(1500);
    }
    if (store.commitCount() != before && write(reportFd, &counter, sizeof counter) != sizeof counter) _exit(3);
  }
}

TEST(SqlitePreferencesCrashTest, KillsAtRandomMomentsNeverLoseCommittedOrMixedState) {
  engine::Log::SetQuiet(true);
  TempDir dir;
  const std::string path = dir.File("save.db");
  std::mt19937 random(20240611);
  int committed = 0;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      WriteUntilKilled(path, fds[1], round % 2 == 1);
    }
    close(fds[1]);
    usleep(std::uniform_int_distribution<int>(5'000, 300'000)(random));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself: " << status;
    int value = 0;
    while (read(fds[0], &value, sizeof value) == sizeof value) committed = value;
    close(fds[0]);

    {
      Observer raw(path);
      ASSERT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
    }
    if (std::filesystem::exists(path + ".bak")) {
      Observer backup(path + ".bak");
      ASSERT_EQ(backup.Text("PRAGMA integrity_check"), "ok");
    }
    SqlitePreferences store(path);
    auto outcome = store.openReport().outcome;
    ASSERT_TRUE(outcome == SqlitePreferences::Outcome::Loaded || outcome == SqlitePreferences::Outcome::Fresh)
        << store.openReport().problem;
    int counter = store.GetInt("counter", 0);
    // The kill may come between a commit and its report, never lose a reported one.
    ASSERT_GE(counter, committed);
    if (counter == 0) {
      EXPECT_TRUE(store.values().empty());
      continue;
    }
    ASSERT_EQ(store.values().size(), std::size_t(1 + kIntKeys + kTextKeys));
    for (int i = 0; i < kIntKeys; ++i) ASSERT_EQ(store.GetInt("k" + std::to_string(i), -1), DerivedInt(counter, i));
    for (int i = 0; i < kTextKeys; ++i) {
      ASSERT_EQ(store.GetString("s" + std::to_string(i), ""), DerivedText(counter, i));
    }
    committed = counter;
  }
  EXPECT_GT(committed, 1000);  // the writers did get their saves through
  engine::Log::SetQuiet(false);
}

}  // namespace
