#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/DesktopApplication.h"
#include "engine/HeadlessApplication.h"
#include "engine/Log.h"
#include "tests/support/CapturedLog.h"

namespace {

namespace fs = std::filesystem;

// Points the opener at a script that records its argument count, its arguments and where
// its standard streams go.
class OpenUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ft-open-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    script_ = dir_ + "/opener";
    std::ofstream(script_) << "#!/bin/sh\n"
                           << "fds=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                           << "{ echo \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; echo \"$fds\"; } > '"
                           << dir_ << "/rec.tmp' && mv '" << dir_ << "/rec.tmp' '" << dir_ << "/rec'\n";
    chmod(script_.c_str(), 0700);
  }
  void TearDown() override { fs::remove_all(dir_); }
  CapturedLog log_;
  // The opener runs detached; wait (generously) for its record.
  std::string Record() {
    auto path = dir_ + "/rec";
    for (int i = 0; i < 1000 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_, script_;
};

TEST_F(OpenUrlTest, PassesTheAddressAsOneArgumentWithoutAShell) {
  const char* urls[] = {
      "https://x/?a=1;rm -rf ~",
      "http://example.com/$(touch pwned)`id`|cat&x=\"'\\*",
      "HTTPS://play.example/store/apps/details?id=a.b&hl=en",
  };
  for (const char* url : urls) {
    fs::remove(dir_ + "/rec");
    engine::DesktopApplication app(script_);
    ASSERT_TRUE(app.OpenURL(url)) << url;
    EXPECT_EQ(Record(), fmt::format("1\n[{}]\n/dev/null\n/dev/null\n/dev/null\n", url));
  }
  EXPECT_FALSE(fs::exists(dir_ + "/pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(OpenUrlTest, RefusesAnythingButHttpAndHttps) {
  engine::DesktopApplication app(script_);
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "-v", "", "http://", "https:///path", "ftp://x/",
                          "httpx://x/", "http://x/\nsecond"}) {
    EXPECT_FALSE(app.OpenURL(url)) << url;
    auto lines = engine::Log::TakeCaptured();
    ASSERT_EQ(lines.size(), 1u) << url;
    EXPECT_EQ(lines[0].rfind("warning: refused to open", 0), 0u) << lines[0];
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(dir_ + "/rec"));
}

TEST_F(OpenUrlTest, FalseWhenTheOpenerCannotStart) {
  engine::DesktopApplication missing(dir_ + "/no-such-program");
  EXPECT_FALSE(missing.OpenURL("https://example.com/"));
  auto lines = engine::Log::TakeCaptured();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("No such file"), std::string::npos) << lines[0];

  std::string notExecutable = dir_ + "/plain";
  std::ofstream(notExecutable) << "data\n";
  chmod(notExecutable.c_str(), 0600);
  EXPECT_FALSE(engine::DesktopApplication(notExecutable).OpenURL("https://example.com/"));
}

TEST_F(OpenUrlTest, LeavesNoZombieBehind) {
  engine::DesktopApplication app(script_);
  ASSERT_TRUE(app.OpenURL("https://example.com/"));
  Record();
  // The launcher is reaped inside OpenURL and the opener belongs to init: nothing of ours
  // remains to wait for.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(HeadlessApplicationTest, RecordsOpenedAddressesAndTakesReachability) {
  engine::Log::SetQuiet(true);
  engine::HeadlessApplication app;
  EXPECT_TRUE(app.OpenURL("https://store.example/a?id=1;x"));
  EXPECT_FALSE(app.OpenURL("file:///etc/passwd"));
  EXPECT_EQ(app.openedUrls(), (std::vector<std::string>{"https://store.example/a?id=1;x"}));
  EXPECT_EQ(app.internetReachability(), engine::Reachability::ReachableViaLocalArea);
  app.SetReachability(engine::Reachability::NotReachable);
  EXPECT_EQ(app.internetReachability(), engine::Reachability::NotReachable);
  engine::Log::SetQuiet(false);
}

}  // namespace
