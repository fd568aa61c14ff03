#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/QuitSignals.h"

namespace {

// In a child: the first signal only raises the flag, a second one ends the process.
TEST(QuitSignalsTest, FirstSignalSetsTheFlagASecondEndsTheProcess) {
  for (int sig : {SIGINT, SIGTERM}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      engine::InstallQuitSignals();
      if (engine::QuitSignalled()) _exit(1);
      raise(sig);
      if (!engine::QuitSignalled()) _exit(2);
      raise(sig);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), sig);
    }
  }
}

}  // namespace
