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

// The reachability in a network of the test's own (a user and network namespace, where
// only a loopback exists): the answer follows interfaces that come and go, and the
// interfaces are read again only when they changed. The parent re-runs this binary under
// `unshare`; the child does the work.
constexpr const char* kNetnsChild = "FT_NETNS_CHILD";

bool Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Asks until the answer is `want`, for up to ten seconds.
bool Becomes(const engine::DesktopApplication& app, engine::Reachability want) {
  for (int i = 0; i < 1000; ++i) {
    if (app.internetReachability() == want) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(DesktopReachabilityChild, FollowsTheInterfacesAndReadsThemOnlyAfterAChange) {
  if (!std::getenv(kNetnsChild)) GTEST_SKIP() << "runs only inside the namespace test below";
  using engine::Reachability;
  engine::DesktopApplication app;
  // Loopback alone, even once up, is no network.
  ASSERT_TRUE(Shell("ip link set lo up"));
  EXPECT_EQ(app.internetReachability(), Reachability::NotReachable);
  // The notice of lo's change may still be on its way: let it come, then nothing changes.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  app.internetReachability();
  const long long settled = app.scans();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(app.internetReachability(), Reachability::NotReachable);
  EXPECT_EQ(app.scans(), settled) << "the interfaces were read again though nothing changed";

  ASSERT_TRUE(
      Shell("ip link add ft0 type veth peer name ft1 && ip addr add 10.11.12.13/24 dev ft0 && "
            "ip link set ft1 up && ip link set ft0 up"));
  EXPECT_TRUE(Becomes(app, Reachability::ReachableViaLocalArea));
  ASSERT_TRUE(Shell("ip link set ft0 down"));
  EXPECT_TRUE(Becomes(app, Reachability::NotReachable));
  ASSERT_TRUE(Shell("ip link set ft0 up"));
  EXPECT_TRUE(Becomes(app, Reachability::ReachableViaLocalArea));
  ASSERT_TRUE(Shell("ip link del ft0"));
  EXPECT_TRUE(Becomes(app, Reachability::NotReachable));
}

TEST(DesktopReachabilityTest, FollowsTheInterfacesOfAnOwnNetwork) {
  if (std::getenv(kNetnsChild)) GTEST_SKIP();
  if (!Shell("command -v ip") || !Shell("unshare -rn true"))
    GTEST_SKIP() << "no ip tool, or no user and network namespaces here";
  const std::string command = fmt::format("{}=1 unshare -rn '{}' --gtest_filter=DesktopReachabilityChild.* 2>&1",
                                          kNetnsChild, fs::read_symlink("/proc/self/exe").string());
  std::string output;
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, child)) output += buffer;
  const int status = pclose(child);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
