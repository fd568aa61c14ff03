// g++ 12 with the sanitizers warns falsely inside <regex>'s std::function members.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "app/GameSession.h"
#include "engine/CurlWebFetch.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using engine::CurlWebFetch;
using engine::CurlWebFetchOptions;
using engine::WebResult;

// A child process whose stdout (and optionally stderr) comes back through a pipe.
struct Child {
  pid_t pid = -1;
  int out = -1;

  static Child Spawn(const std::vector<std::string>& args, bool withStderr = false) {
    Child c;
    int fds[2];
    if (pipe(fds) != 0) return c;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (withStderr) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawnp(&c.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    c.out = fds[0];
    return c;
  }

  // Reads until a newline or the end; the limit only keeps a broken build from hanging the suite.
  std::string ReadLine() {
    std::string line;
    char ch = 0;
    while (true) {
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0 || read(out, &ch, 1) != 1 || ch == '\n') break;
      line += ch;
    }
    return line;
  }

  std::string ReadAll() {
    std::string all;
    char buf[4096];
    while (true) {
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) break;
      const ssize_t n = read(out, buf, sizeof buf);
      if (n <= 0) break;
      all.append(buf, static_cast<std::size_t>(n));
    }
    return all;
  }

  // The exit status, or -1 when it did not exit normally.
  int Wait() {
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
      pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return -1;
  }

  void Release() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      Wait();
    }
    if (out >= 0) close(out);
    out = -1;
  }
};

// Runs a command to its end and returns its stdout.
std::string RunCommand(const std::vector<std::string>& args, int* exitCode = nullptr) {
  Child c = Child::Spawn(args);
  std::string text = c.ReadAll();
  const int code = c.Wait();
  if (exitCode) *exitCode = code;
  c.Release();
  return text;
}

// A running clockd, stopped with SIGTERM.
class Clockd {
 public:
  // With `openFiles`, clockd runs under that limit of open files (a shell sets it, then
  // becomes clockd, so the pid is clockd's).
  explicit Clockd(std::vector<std::string> extra, int openFiles = 0) {
    std::vector<std::string> args{FT_CLOCKD_PATH, "--port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (openFiles > 0) {
      args.insert(args.begin(), {"/bin/sh", "-c", fmt::format("ulimit -n {} && exec \"$@\"", openFiles), "sh"});
    }
    child_ = Child::Spawn(args);
    const std::string line = child_.ReadLine();
    std::smatch m;
    static const std::regex listening(R"(listening on (https?)://127\.0\.0\.1:(\d+))");
    if (std::regex_match(line, m, listening)) url_ = m[1].str() + "://127.0.0.1:" + m[2].str();
  }
  ~Clockd() { child_.Release(); }

  const std::string& url() const { return url_; }
  pid_t pid() const { return child_.pid; }
  int port() const { return std::stoi(url_.substr(url_.rfind(':') + 1)); }
  int Stop() {
    kill(child_.pid, SIGTERM);
    return child_.Wait();
  }

 private:
  Child child_;
  std::string url_;
};

WebResult FetchWithEngine(const std::string& url, CurlWebFetchOptions options = {}) {
  CurlWebFetch web(std::move(options));
  std::optional<WebResult> result;
  web.Get(url, [&](const WebResult& r) { result = r; });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!result && std::chrono::steady_clock::now() < limit) {
    web.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return result.value_or(WebResult{});
}

// Seconds between the reply's local time and now, or nullopt when the reply is malformed.
std::optional<long> SecondsFromNow(const std::string& reply) {
  static const std::regex clock(R"((\d{4})/(\d{2})/(\d{2}) (\d{2}):(\d{2}):(\d{2}))");
  std::smatch m;
  if (!std::regex_match(reply, m, clock)) return std::nullopt;
  std::tm t{};
  t.tm_year = std::stoi(m[1]) - 1900;
  t.tm_mon = std::stoi(m[2]) - 1;
  t.tm_mday = std::stoi(m[3]);
  t.tm_hour = std::stoi(m[4]);
  t.tm_min = std::stoi(m[5]);
  t.tm_sec = std::stoi(m[6]);
  t.tm_isdst = -1;
  return static_cast<long>(std::mktime(&t) - std::time(nullptr));
}

void ExpectClockNear(const std::string& reply, long offset) {
  const auto delta = SecondsFromNow(reply);
  ASSERT_TRUE(delta.has_value()) << "malformed clock reply: " << reply;
  EXPECT_NEAR(*delta, offset, 5) << reply;
}

TEST(Clockd, ServesTheClockAndTheVersionToCurlAndTheEngine) {
  Clockd server({"--version-text", "1.2.3"});
  ASSERT_FALSE(server.url().empty());

  int code = -1;
  ExpectClockNear(RunCommand({"curl", "-sS", "--max-time", "5", server.url() + "/"}, &code), 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(RunCommand({"curl", "-sS", "--max-time", "5", server.url() + "/version"}), "version:1.2.3");
  EXPECT_EQ(RunCommand({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", server.url() + "/other"}), "404");

  const WebResult clock = FetchWithEngine(server.url() + "/");
  ASSERT_TRUE(clock.ok) << clock.error;
  ExpectClockNear(clock.body, 0);
  const WebResult version = FetchWithEngine(server.url() + "/version");
  EXPECT_EQ(version.body, "version:1.2.3");
  const WebResult missing = FetchWithEngine(server.url() + "/missing");
  EXPECT_EQ(missing.error, "HTTP 404");

  EXPECT_EQ(server.Stop(), 0);
}

TEST(Clockd, ShiftsTheClockByTheOffset) {
  Clockd server({"--offset-seconds", "86400"});
  const WebResult clock = FetchWithEngine(server.url() + "/");
  ASSERT_TRUE(clock.ok) << clock.error;
  ExpectClockNear(clock.body, 86400);
  EXPECT_EQ(server.Stop(), 0);
}

// The whole game, its real web backend pointed at clockd: the game's clock follows it.
TEST(Clockd, TheGameClockFollowsTheEndpoint) {
  Clockd server({"--offset-seconds", "864000"});
  ASSERT_FALSE(server.url().empty());
  GameSession::Config config;
  config.headless = true;
  config.clockUrl = server.url() + "/";
  GameSession session(std::move(config));
  engine::Engine& e = session.engine();
  auto serverText = [&] {
    auto s = session.State()["server"];
    return fmt::format("{:04}/{:02}/{:02} {:02}:{:02}:{:02}", int(s[0]), int(s[1]), int(s[2]), int(s[3]), int(s[4]),
                       int(s[5]));
  };
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (session.State()["server"][0] == 0 && std::chrono::steady_clock::now() < limit) {
    e.Frame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ExpectClockNear(serverText(), 864000);
  // Polled again 0.3 s after each reply: a second later the game has moved on with it.
  const std::string first = serverText();
  const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < later) {
    e.Frame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT(serverText(), first);
  ExpectClockNear(serverText(), 864000);
  EXPECT_EQ(e.time.timeScale, 1.0f);  // no network loss
  EXPECT_EQ(server.Stop(), 0);
}

// Slow clients that trickle a header byte now and then, many more of them than the machine
// has cores: the server keeps answering others at once, and closes each slow one when its
// time for the request is up.
TEST(Clockd, SlowClientsNeitherStarveOthersNorHoldTheirConnectionForever) {
  Clockd server({});
  ASSERT_FALSE(server.url().empty());
  const int port = std::stoi(server.url().substr(server.url().rfind(':') + 1));
  const int slowCount = static_cast<int>(std::thread::hardware_concurrency()) * 2 + 14;
  std::vector<int> slow;
  for (int i = 0; i < slowCount; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(send(fd, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL), 16);
    slow.push_back(fd);
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<int> closedAfterMs(slow.size(), -1);
  int answered = 0;
  for (int round = 0; round < 12; ++round) {
    // A byte from every slow client that is still open, as a slowloris sends.
    for (std::size_t i = 0; i < slow.size(); ++i) {
      if (closedAfterMs[i] >= 0) continue;
      char ch = 0;
      const bool gone = recv(slow[i], &ch, 1, MSG_DONTWAIT) == 0 || send(slow[i], "X", 1, MSG_NOSIGNAL) != 1;
      if (gone)
        closedAfterMs[i] = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    }
    CurlWebFetchOptions quick;
    quick.timeoutMs = 1000;
    const WebResult clock = FetchWithEngine(server.url() + "/", quick);
    answered += clock.ok;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  EXPECT_EQ(answered, 12) << "every other client was answered within a second";
  for (std::size_t i = 0; i < slow.size(); ++i) {
    EXPECT_GE(closedAfterMs[i], 0) << "slow client " << i << " was never closed";
    close(slow[i]);
  }
  EXPECT_EQ(server.Stop(), 0);
}

// clockd's CPU time so far, in seconds, from /proc/PID/stat (user + system).
double CpuSeconds(pid_t pid) {
  std::FILE* f = std::fopen(fmt::format("/proc/{}/stat", pid).c_str(), "r");
  if (!f) return -1;
  char buf[1024] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  // The name in parentheses may hold spaces: the fields are counted from its end.
  const std::string stat(buf, n);
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int ConnectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// More idle connections than clockd may hold open files: it neither spins on the accept
// that fails nor leaves an honest client waiting until the idle ones time out.
TEST(Clockd, AtItsLimitOfOpenFilesItKeepsServingWithoutSpinning) {
  constexpr int kLimit = 1024, kIdle = 1100;
  rlimit files{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  if (files.rlim_max != RLIM_INFINITY && files.rlim_max < kIdle + 200)
    GTEST_SKIP() << "this test needs " << kIdle + 200 << " open files; the hard limit is " << files.rlim_max;
  const rlimit saved = files;
  files.rlim_cur = files.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);

  {
    Clockd server({}, kLimit);
    ASSERT_FALSE(server.url().empty());
    std::vector<int> idle;
    for (int i = 0; i < kIdle; ++i) {
      const int fd = ConnectTo(server.port());
      ASSERT_GE(fd, 0) << "connection " << i;
      idle.push_back(fd);
    }
    // An honest client asks at once; while it waits, a second of clockd's CPU time is read:
    // a server spinning on accept burns most of it.
    const auto asked = std::chrono::steady_clock::now();
    auto answer = std::async(std::launch::async, [&] {
      const WebResult r = FetchWithEngine(server.url() + "/");
      return std::make_pair(r, std::chrono::steady_clock::now());
    });
    const double cpuBefore = CpuSeconds(server.pid());
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double cpu = CpuSeconds(server.pid()) - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    ::testing::Test::RecordProperty("cpu_share_percent", static_cast<int>(100 * cpu / wall));
    EXPECT_LT(cpu, 0.2 * wall) << "clockd used " << cpu << " s of CPU in " << wall << " s";

    // Answered well before the idle connections' 3 s run out and free their files.
    const auto [clock, answered] = answer.get();
    ASSERT_TRUE(clock.ok) << clock.error;
    ExpectClockNear(clock.body, 0);
    const double waited = std::chrono::duration<double>(answered - asked).count();
    ::testing::Test::RecordProperty("honest_wait_ms", static_cast<int>(1000 * waited));
    EXPECT_LT(waited, 1.5) << "the honest client waited " << waited << " s";
    for (int fd : idle) close(fd);
    EXPECT_EQ(server.Stop(), 0);
  }
  setrlimit(RLIMIT_NOFILE, &saved);
}

TEST(Clockd, RefusesBadArgumentsAndMissingCertificates) {
  int code = -1;
  Child bad = Child::Spawn({FT_CLOCKD_PATH, "--port", "nine"}, true);
  EXPECT_NE(bad.ReadAll().find("clockd: bad port nine"), std::string::npos);
  EXPECT_EQ(bad.Wait(), 2);
  bad.Release();
  Child noCert =
      Child::Spawn({FT_CLOCKD_PATH, "--port", "0", "--cert", "/nonexistent.pem", "--key", "/nonexistent.key"}, true);
  EXPECT_NE(noCert.ReadAll().find("cannot load the certificate"), std::string::npos);
  EXPECT_EQ(noCert.Wait(), 1);
  noCert.Release();
  EXPECT_NE(RunCommand({FT_CLOCKD_PATH, "--help"}, &code).find("usage: clockd"), std::string::npos);
  EXPECT_EQ(code, 0);
}

// A throw-away self-signed certificate for 127.0.0.1, made with the openssl tool.
class ClockdHttps : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "clockd-tls-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    cert_ = (dir_ / "cert.pem").string();
    key_ = (dir_ / "key.pem").string();
    int code = -1;
    RunCommand(
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         key_, "-out", cert_, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
        &code);
    ASSERT_EQ(code, 0) << "openssl could not make a certificate";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::string cert_;
  std::string key_;
};

TEST_F(ClockdHttps, ServesHttpsThatVerifiesOnlyAgainstItsCertificate) {
  Clockd server({"--cert", cert_, "--key", key_});
  ASSERT_EQ(server.url().rfind("https://", 0), 0u) << server.url();

  CurlWebFetchOptions trusted;
  trusted.caFile = cert_;
  const WebResult clock = FetchWithEngine(server.url() + "/", trusted);
  ASSERT_TRUE(clock.ok) << clock.error;
  ExpectClockNear(clock.body, 0);

  // Verification stays on: without our certificate the system bundle rejects it.
  const WebResult untrusted = FetchWithEngine(server.url() + "/");
  EXPECT_FALSE(untrusted.ok);
  EXPECT_NE(untrusted.error.find("certificate"), std::string::npos) << untrusted.error;

  // The certificate names 127.0.0.1, not localhost: the host name is checked too.
  const std::string port = server.url().substr(server.url().rfind(':') + 1);
  const WebResult wrongName = FetchWithEngine("https://localhost:" + port + "/", trusted);
  EXPECT_FALSE(wrongName.ok);

  EXPECT_EQ(RunCommand({"curl", "-sS", "--max-time", "5", "--cacert", cert_, server.url() + "/version"}),
            "version:1.0.0");
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
