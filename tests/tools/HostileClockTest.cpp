// The whole game against a clock endpoint that answers what it likes: control bytes, NULs,
// text that is not UTF-8, a date that does not exist, a redirect to another host.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "app/GameSession.h"
#include "core/DateTime.h"
#include "engine/SafeText.h"
#include "tests/support/CapturedLog.h"

namespace {

using namespace std::string_literals;

// A local HTTP server that answers its scripted replies in order, then `fallback`.
struct ScriptedServer {
  struct Reply {
    std::string body;
    std::string redirectTo;  // non-empty: a 302 to there
  };

  explicit ScriptedServer(const std::string& host) {
    server.Get("/.*", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      ++requests;
      Reply r{fallback, ""};
      if (!script.empty()) {
        r = script.front();
        script.pop_front();
        lastScripted = requests;
      }
      if (!r.redirectTo.empty())
        res.set_redirect(r.redirectTo);
      else
        res.set_content(r.body, "text/plain");
    });
    port = server.bind_to_any_port(host);
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
    url = "http://" + host + ":" + std::to_string(port) + "/";
  }
  ~ScriptedServer() {
    server.stop();
    thread.join();
  }
  int Requests() {
    std::lock_guard lock(mutex);
    return requests;
  }
  void Next(Reply r) {
    std::lock_guard lock(mutex);
    script.push_back(std::move(r));
  }
  void Fallback(std::string body) {
    std::lock_guard lock(mutex);
    fallback = std::move(body);
  }
  // True once every scripted reply is served and a request has come after the last one.
  bool ScriptServedAndFollowed() {
    std::lock_guard lock(mutex);
    return script.empty() && lastScripted > 0 && requests > lastScripted;
  }

  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::string url;
  std::mutex mutex;
  std::deque<Reply> script;
  std::string fallback = "2030/06/15 12:00:00";
  int requests = 0;
  int lastScripted = 0;  // the number of the request that took the last scripted reply
};

class HostileClock : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(clock_.port, 0);
    ASSERT_GT(elsewhere_.port, 0);
    elsewhere_.fallback = "2999/01/01 00:00:00";
    GameSession::Config config;
    config.headless = true;
    config.clockUrl = clock_.url;
    config.settings.versionUrl.clear();  // the clock alone talks to the network here
    session_ = std::make_unique<GameSession>(std::move(config));
    ASSERT_TRUE(AnswerNext({"2030/06/15 12:00:00", ""}));
    ASSERT_EQ(Server(), (DateTimeRecord{2030, 6, 15, 12, 0, 0}));
  }

  // Queues one reply and runs frames until the game has taken it: a request has come after
  // the one that was served it (requests never overlap). A request already on its way when
  // the reply is queued may take the fallback; counting from the served one leaves no race.
  bool AnswerNext(ScriptedServer::Reply reply) {
    clock_.Next(std::move(reply));
    return RunUntil([&] { return clock_.ScriptServedAndFollowed(); });
  }

  // Frames as the game loop runs them; the limit only keeps a broken build from hanging.
  bool RunUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      session_->engine().Frame(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  DateTimeRecord Server() { return session_->State()["server"].get<DateTimeRecord>(); }

  CapturedLog log_;
  ScriptedServer clock_{"127.0.0.1"};
  ScriptedServer elsewhere_{"127.0.0.2"};
  std::unique_ptr<GameSession> session_;
};

// What a log line (and so the terminal) may hold: text, and no control byte but none.
void ExpectPrintable(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\x1b\x07\r"s + '\0'), std::string::npos) << line;
    EXPECT_EQ(engine::SafeText(line, line.size()), line) << "a control byte or a byte that is not UTF-8 in: " << line;
  }
}

TEST_F(HostileClock, ControlBytesAndBadTextOfAReplyReachTheLogEscaped) {
  struct Case {
    std::string body;
    std::string logged;  // what the warning shows of it
  };
  const Case cases[] = {
      {"\x1b]0;owned\x07\x1b[2J\x1b[31m2030/06/15 12:00:00", "\\x1b]0;owned\\x07\\x1b[2J\\x1b[31m2030"},
      {"2030/06/15\0 12:00:00"s, "2030/06/15\\x00 12:00:00"},
      {"\xff\xfe"
       "2030/06/15 12:00:00\xc3",
       "\\xff\\xfe2030/06/15 12:00:00\\xc3"},
      {"2030/06/15 12:00:00\r\nwarning: forged line", "2030/06/15 12:00:00\\x0d\\x0awarning: forged line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    engine::Log::TakeCaptured();
    // A bad reply is reported once until a good one comes: each case starts after a good one.
    ASSERT_TRUE(AnswerNext({c.body, ""}));
    ASSERT_TRUE(AnswerNext({"2030/06/15 12:00:00", ""}));
    const auto lines = engine::Log::TakeCaptured();
    ExpectPrintable(lines);
    const bool reported = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind("warning: TimeManager: clock reply", 0) == 0 && l.find(c.logged) != std::string::npos;
    });
    EXPECT_TRUE(reported) << ::testing::PrintToString(lines);
  }
}

TEST_F(HostileClock, AnImpossibleDateIsReportedAndNotTaken) {
  engine::Log::TakeCaptured();
  ASSERT_TRUE(AnswerNext({"2026/13/45 25:61:61", ""}));
  EXPECT_EQ(Server(), (DateTimeRecord{2030, 6, 15, 12, 0, 0})) << "the time of the last good reply stays";
  const auto lines = engine::Log::TakeCaptured();
  ExpectPrintable(lines);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("warning: TimeManager: clock reply '2026/13/45 25:61:61'", 0) == 0;
  })) << ::testing::PrintToString(lines);
  EXPECT_EQ(session_->engine().time.timeScale, 1.0f) << "a bad reply is no lost connection";
  // The clock goes on: the next good reply is taken. (The request after it may be answered
  // and taken in the frame in which the server sees it: it answers the same.)
  clock_.Fallback("2030/06/15 12:00:05");
  ASSERT_TRUE(AnswerNext({"2030/06/15 12:00:05", ""}));
  EXPECT_EQ(Server(), (DateTimeRecord{2030, 6, 15, 12, 0, 5}));
}

TEST_F(HostileClock, ARedirectToAnotherHostIsNotFollowed) {
  engine::Log::TakeCaptured();
  const int before = clock_.Requests();
  clock_.Next({"", elsewhere_.url});
  // The redirect is a failed request: the game stops its time and shows the network loss.
  ASSERT_TRUE(RunUntil([&] { return session_->engine().time.timeScale == 0.0f || elsewhere_.Requests() > 0; }));
  EXPECT_EQ(elsewhere_.Requests(), 0) << "the other host was asked";
  EXPECT_EQ(Server(), (DateTimeRecord{2030, 6, 15, 12, 0, 0}));
  EXPECT_EQ(session_->engine().time.timeScale, 0.0f);
  EXPECT_EQ(clock_.Requests(), before + 1);
  const auto lines = engine::Log::TakeCaptured();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "warning: TimeManager: clock request failed: HTTP 302: redirect not followed"),
            lines.end())
      << ::testing::PrintToString(lines);
}

}  // namespace
