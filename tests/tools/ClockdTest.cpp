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

#include <atomic>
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
#include "tests/support/LoopbackListener.h"
#include "tools/clockd/ClockFormat.h"
#include "tools/clockd/ClockServer.h"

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

// One request through `web`, polled as the frame loop polls it.
WebResult FetchWith(CurlWebFetch& web, const std::string& url) {
  std::optional<WebResult> result;
  web.Get(url, [&](const WebResult& r) { result = r; });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!result && std::chrono::steady_clock::now() < limit) {
    web.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return result.value_or(WebResult{});
}

WebResult FetchWithEngine(const std::string& url, CurlWebFetchOptions options = {}) {
  CurlWebFetch web(std::move(options));
  return FetchWith(web, url);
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

// ---------------------------------------------------------------- kept connections

// A clock server in this process, on a thread of its own, so a test can read its counts of
// connections and give it a short idle time.
class LocalClock {
 public:
  explicit LocalClock(double idleSeconds = 0, const std::string& cert = "", const std::string& key = "") {
    // A peer gone mid-reply must not end the test program (TLS writes with write()).
    signal(SIGPIPE, SIG_IGN);
    if (idleSeconds > 0) server_.SetIdleSeconds(idleSeconds);
    std::string error;
    if (!cert.empty() && !server_.UseTls(cert, key, error)) ADD_FAILURE() << error;
    scheme_ = cert.empty() ? "http" : "https";
    server_.Route("/", [] { return clockd::FormatClockAt(std::time(nullptr), 0); });
    server_.Route("/version", [] { return std::string("version:1.0.0"); });
    port_ = server_.Bind("127.0.0.1", 0);
    EXPECT_GT(port_, 0);
    EXPECT_EQ(pipe2(stop_, O_CLOEXEC), 0);
    thread_ = std::thread([this] { server_.Run(stop_[0]); });
  }
  ~LocalClock() {
    EXPECT_EQ(write(stop_[1], "x", 1), 1);
    thread_.join();
    close(stop_[0]);
    close(stop_[1]);
  }
  std::string Url(const std::string& path) const { return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }
  const clockd::ClockServer& server() const { return server_; }

 private:
  clockd::ClockServer server_;
  std::string scheme_;
  int port_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

// Waits for a condition; the limit only keeps a broken build from hanging the suite.
bool Eventually(const std::function<bool()>& done, double seconds = 15) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// One client connection spoken to byte by byte; what comes after a reply is kept for the next.
struct RawConnection {
  struct Reply {
    int status = 0;  // 0: the connection closed (or stayed silent) before a whole reply
    std::string head, body;
  };

  explicit RawConnection(int port) : fd(ConnectTo(port)) { EXPECT_GE(fd, 0); }
  ~RawConnection() {
    if (fd >= 0) close(fd);
  }

  bool Send(const std::string& bytes) {
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  // False when the peer closed or nothing came within the limit.
  bool ReadMore(int milliseconds = 10000) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, milliseconds) <= 0) return false;
    char buf[4096];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      closed = true;
      return false;
    }
    pending.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  // The next reply; a reply to HEAD has a Content-Length but no body.
  Reply Read(bool toHead = false) {
    Reply r;
    std::size_t end;
    while ((end = pending.find("\r\n\r\n")) == std::string::npos)
      if (!ReadMore()) return r;
    r.head = pending.substr(0, end + 2);
    pending.erase(0, end + 4);
    static const std::regex length(R"(Content-Length: (\d+)\r\n)");
    std::smatch m;
    const std::size_t size = !toHead && std::regex_search(r.head, m, length) ? std::stoul(m[1]) : 0;
    while (pending.size() < size)
      if (!ReadMore()) return r;
    r.body = pending.substr(0, size);
    pending.erase(0, size);
    r.status = std::stoi(r.head.substr(9, 3));
    return r;
  }

  // Seconds until the peer closes, counted from `since`; -1 when it is still open after `seconds`.
  double ClosesWithin(double seconds, std::chrono::steady_clock::time_point since) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!closed && std::chrono::steady_clock::now() < limit) ReadMore(10);
    if (!closed) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  }
  double ClosesWithin(double seconds) { return ClosesWithin(seconds, std::chrono::steady_clock::now()); }

  int fd = -1;
  bool closed = false;
  std::string pending;
};

const std::string kAskVersion = "GET /version HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

TEST(ClockdKeptConnection, AnswersRequestAfterRequestOverOneConnection) {
  LocalClock clock;
  RawConnection c(clock.port());
  struct Case {
    const char* request;
    int status;
    bool head;
  };
  const Case cases[] = {
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 200, false},
      {"GET /version?again HTTP/1.1\r\n\r\n", 200, false},
      {"GET /nothing HTTP/1.1\r\n\r\n", 404, false},
      {"HEAD /version HTTP/1.1\r\n\r\n", 200, true},
      {"GET /version HTTP/1.1\r\nConnection: keep-alive\r\n\r\n", 200, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.request);
    ASSERT_TRUE(c.Send(tc.request));
    const RawConnection::Reply r = c.Read(tc.head);
    ASSERT_EQ(r.status, tc.status) << r.head;
    EXPECT_EQ(r.head.find("Connection: close"), std::string::npos) << r.head;
    EXPECT_NE(r.head.find("Keep-Alive: timeout="), std::string::npos) << r.head;
    if (tc.status == 200 && !tc.head && tc.request[4] == '/' && tc.request[5] == ' ') ExpectClockNear(r.body, 0);
  }
  EXPECT_EQ(clock.server().accepted(), 1u);
}

// A request that asks to close, an HTTP/1.0 one that does not ask to stay, and a request
// the server cannot tell the end of: the reply says `Connection: close`, and it closes.
TEST(ClockdKeptConnection, ClosesAfterTheReplyWhereTheRequestOrTheReplySaysSo) {
  struct Case {
    std::string request;
    int status;
    bool closes;
  };
  const Case cases[] = {
      {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", 200, true},
      {"GET / HTTP/1.1\r\nconnection: Keep-Alive, CLOSE\r\n\r\n", 200, true},
      {"GET / HTTP/1.0\r\n\r\n", 200, true},
      {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 200, false},
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 200, false},
      {"GET / HTTP/2.0\r\n\r\n", 200, true},
      {"BROKEN\r\n\r\n", 400, true},
      {"POST / HTTP/1.1\r\nContent-Length: 4\r\n\r\nGET ", 405, true},
      {"GET / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 200, true},
      {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 200, true},
      {"GET / HTTP/1.1\r\nX-Long: " + std::string(9000 - 24, 'x'), 431, true},
  };
  LocalClock clock;
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.request.substr(0, 60));
    RawConnection c(clock.port());
    ASSERT_TRUE(c.Send(tc.request));
    const RawConnection::Reply r = c.Read();
    ASSERT_EQ(r.status, tc.status) << r.head;
    EXPECT_EQ(r.head.find("Connection: close") != std::string::npos, tc.closes) << r.head;
    if (tc.closes) {
      EXPECT_GE(c.ClosesWithin(10), 0) << "still open after its last reply";
    } else {
      ASSERT_TRUE(c.Send(kAskVersion));
      EXPECT_EQ(c.Read().body, "version:1.0.0");
    }
  }
}

// Requests sent together, before any reply: answered in order, each once; a request that
// asks to close is the last one answered.
TEST(ClockdKeptConnection, AnswersPipelinedRequestsInOrder) {
  LocalClock clock;
  RawConnection c(clock.port());
  ASSERT_TRUE(c.Send(kAskVersion + "HEAD / HTTP/1.1\r\n\r\nGET /nothing HTTP/1.1\r\n\r\n" + "GET / HTTP/1.1\r\n\r\n"));
  EXPECT_EQ(c.Read().body, "version:1.0.0");
  const RawConnection::Reply head = c.Read(true);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(c.Read().status, 404);
  const RawConnection::Reply time = c.Read();
  ASSERT_EQ(time.status, 200);
  ExpectClockNear(time.body, 0);
  // Many at once, more than one pass of the server serves: every one answered.
  std::string many;
  for (int i = 0; i < 40; ++i) many += kAskVersion;
  ASSERT_TRUE(c.Send(many));
  for (int i = 0; i < 40; ++i) ASSERT_EQ(c.Read().body, "version:1.0.0") << "reply " << i;

  ASSERT_TRUE(c.Send(kAskVersion + "GET / HTTP/1.1\r\nConnection: close\r\n\r\n" + kAskVersion));
  EXPECT_EQ(c.Read().body, "version:1.0.0");
  EXPECT_EQ(c.Read().status, 200);
  EXPECT_EQ(c.Read().status, 0) << "a request after the one that closes was answered";
  EXPECT_TRUE(c.closed);
  EXPECT_EQ(clock.server().accepted(), 1u);
}

// A kept connection with no next request is closed after the server's idle time (5 s), not
// before; one that starts its next request and stalls has the time of a request from its
// first byte, as a new connection has from its accept.
TEST(ClockdKeptConnection, APeerThatSendsNothingHoldsItsConnectionNoLongerThanItsDeadline) {
  {
    LocalClock clock;
    RawConnection c(clock.port());
    ASSERT_TRUE(c.Send(kAskVersion));
    ASSERT_EQ(c.Read().status, 200);
    const auto replied = std::chrono::steady_clock::now();
    EXPECT_LT(c.ClosesWithin(1), 0) << "closed within a second of its reply";
    const double closedAfter = c.ClosesWithin(15, replied);
    EXPECT_GE(closedAfter, 4.5);
    EXPECT_GE(closedAfter, 0) << "an idle kept connection was never closed";
    EXPECT_TRUE(Eventually([&] { return clock.server().openConnections() == 0; }));
  }
  LocalClock clock(30);
  const double request = clockd::ClockServer::kRequestSeconds;
  struct Case {
    const char* name;
    bool firstRequest;
    const char* stalled;
  };
  const Case cases[] = {
      {"a new connection that sends nothing", false, ""},
      {"a new connection that stalls in its request", false, "GET / HT"},
      {"a kept connection that stalls in its next request", true, "GET / HT"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    RawConnection c(clock.port());
    if (tc.firstRequest) {
      ASSERT_TRUE(c.Send(kAskVersion));
      ASSERT_EQ(c.Read().status, 200);
    }
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(c.Send(tc.stalled));
    const double closedAfter = c.ClosesWithin(25, start);
    EXPECT_GE(closedAfter, request - 0.5);
    EXPECT_LT(closedAfter, request + 10) << "held for the idle time, not the request's";
    EXPECT_GE(closedAfter, 0) << "never closed";
  }
}

// The server at its limit of connections takes a new one in place of a kept idle one first,
// not in place of a peer still sending its request.
TEST(ClockdKeptConnection, WhenFullAKeptIdleConnectionIsTheFirstToGo) {
  const std::size_t fresh = clockd::ClockServer::kMaxConnections;
  rlimit files{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  const rlim_t needed = 2 * fresh + 100;  // both ends live in this process
  if (files.rlim_max != RLIM_INFINITY && files.rlim_max < needed)
    GTEST_SKIP() << "this test needs " << needed << " open files; the hard limit is " << files.rlim_max;
  const rlimit saved = files;
  files.rlim_cur = files.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
  {
    LocalClock clock(30);
    RawConnection kept(clock.port());
    ASSERT_TRUE(kept.Send(kAskVersion));
    ASSERT_EQ(kept.Read().status, 200);
    std::vector<std::unique_ptr<RawConnection>> others;
    for (std::size_t i = 0; i < fresh; ++i) others.push_back(std::make_unique<RawConnection>(clock.port()));
    EXPECT_GE(kept.ClosesWithin(10), 0) << "the kept idle connection stayed";
    ASSERT_TRUE(Eventually([&] { return clock.server().accepted() == fresh + 1; }));
    EXPECT_TRUE(Eventually([&] { return clock.server().openConnections() == fresh; }))
        << clock.server().openConnections() << " open";
    for (std::size_t i = 0; i < 3; ++i) EXPECT_LT(others[i]->ClosesWithin(0.05), 0) << "connection " << i << " went";
  }
  setrlimit(RLIMIT_NOFILE, &saved);
}

// The game's fetcher keeps its connection: a poll is a request on it, not a new connection.
TEST(ClockdKeptConnection, TheGamesFetchesShareOneConnection) {
  LocalClock clock;
  CurlWebFetch web;
  for (int i = 0; i < 10; ++i) {
    const WebResult r = FetchWith(web, clock.Url(i % 2 ? "/version" : "/"));
    ASSERT_TRUE(r.ok) << r.error;
  }
  EXPECT_EQ(clock.server().accepted(), 1u);
}

// The server closed the kept connection while the game waited between polls: the next
// poll connects again and succeeds.
TEST(ClockdKeptConnection, AFetchAfterTheServerClosedTheIdleConnectionSucceeds) {
  LocalClock clock(0.2);
  CurlWebFetch web;
  for (int round = 1; round <= 3; ++round) {
    const WebResult r = FetchWith(web, clock.Url("/"));
    ASSERT_TRUE(r.ok) << r.error;
    ExpectClockNear(r.body, 0);
    ASSERT_TRUE(Eventually([&] { return clock.server().openConnections() == 0; }));
    EXPECT_EQ(clock.server().accepted(), static_cast<std::size_t>(round));
  }
}

// The whole game against a server that closes each kept connection a little before the
// game's next poll: the player sees no network loss, and the clock runs on.
TEST(ClockdKeptConnection, TheGameSeesNoLossWhereTheServerClosesItsIdleConnections) {
  // A frame here is 1/60 s of the game's time but about 5 ms of the server's: the game
  // asks about every 0.1 s.
  LocalClock clock(0.03);
  GameSession::Config config;
  config.headless = true;
  config.clockUrl = clock.Url("/");
  GameSession session(std::move(config));
  engine::Engine& e = session.engine();
  // Until the server has closed a few of the game's connections between its polls.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (clock.server().accepted() < 6 && std::chrono::steady_clock::now() < limit) {
    e.Frame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(clock.server().accepted(), 6u);
  EXPECT_NE(session.State()["server"][0], 0) << "no clock reply was taken";
  EXPECT_EQ(e.time.timeScale, 1.0f) << "a poll failed";
}

// The race a kept connection cannot avoid: the server closes it just as the next request
// arrives. A server of this test's own answers the first request of every connection, then
// reads the second and closes without a word; every fetch still succeeds, on a new
// connection that curl opens again on its own.
TEST(ClockdKeptConnection, AKeptConnectionClosedAsTheRequestArrivesIsRetriedOnANewOne) {
  const LoopbackListener listening;
  ASSERT_GE(listening.fd, 0);
  const int listener = listening.fd, port = listening.port;
  std::atomic<bool> stop{false};
  std::atomic<int> accepts{0}, dropped{0};
  std::thread server([&] {
    // Reads one request; false when the peer closed, stopped or sent nothing in time.
    auto readRequest = [&](int fd) {
      std::string in;
      char buf[2048];
      while (!stop && in.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) == 0) continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        in.append(buf, static_cast<std::size_t>(n));
      }
      return !stop;
    };
    while (!stop) {
      pollfd p{listener, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++accepts;
      if (readRequest(fd)) {
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nKeep-Alive: timeout=5\r\n\r\nhello";
        send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        if (readRequest(fd)) ++dropped;
      }
      close(fd);
    }
  });
  CurlWebFetch web;
  for (int i = 0; i < 5; ++i) {
    const WebResult r = FetchWith(web, "http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_TRUE(r.ok) << "fetch " << i << ": " << r.error;
    EXPECT_EQ(r.body, "hello");
  }
  stop = true;
  server.join();
  EXPECT_EQ(dropped, 4) << "every fetch after the first met a connection that closed";
  EXPECT_EQ(accepts, 5);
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

// Over TLS the connection and its session are kept too: one handshake for many polls.
TEST_F(ClockdHttps, KeepsOneConnectionOverTls) {
  LocalClock clock(0, cert_, key_);
  CurlWebFetchOptions trusted;
  trusted.caFile = cert_;
  CurlWebFetch web(trusted);
  for (int i = 0; i < 5; ++i) {
    const WebResult r = FetchWith(web, clock.Url("/"));
    ASSERT_TRUE(r.ok) << r.error;
    ExpectClockNear(r.body, 0);
  }
  EXPECT_EQ(clock.server().accepted(), 1u);
}

}  // namespace
