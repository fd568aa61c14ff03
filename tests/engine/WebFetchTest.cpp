#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/CurlWebFetch.h"
#include "engine/FakeWebFetch.h"
#include "engine/LateWebFetch.h"
#include "tests/support/CannedHttpServer.h"
#include "tests/support/LoopbackListener.h"
#include "tools/heapcount/HeapCount.h"

using engine::CurlWebFetch;
using engine::CurlWebFetchOptions;
using engine::FakeWebFetch;
using engine::WebResult;

namespace {

CurlWebFetchOptions WithTimeout(long ms) {
  CurlWebFetchOptions o;
  o.timeoutMs = ms;
  return o;
}

// Collects the one result of a request.
struct Catch {
  std::optional<WebResult> result;
  int calls = 0;
  engine::WebFetch::Done Done() {
    return [this](const WebResult& r) {
      result = r;
      ++calls;
    };
  }
};

// The threads of this process, by their ids.
std::vector<int> Threads() {
  std::vector<int> ids;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(dir))
      if (e->d_name[0] != '.') ids.push_back(std::atoi(e->d_name));
    closedir(dir);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// How often a thread of this process has gone to sleep; -1 when it is gone.
long long Sleeps(int thread) {
  std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stoll(line.substr(line.find(':') + 1));
  return -1;
}

// ---------------------------------------------------------------- the fake

TEST(FakeWebFetch, AnswersOnlyInPollAndRecordsRequests) {
  FakeWebFetch web;
  web.Reply("https://clock/", "2026/12/17 16:12:26");
  Catch c;
  web.Get("https://clock/", c.Done());
  EXPECT_EQ(c.calls, 0);
  EXPECT_EQ(web.inFlight(), 1u);
  web.Poll();
  ASSERT_EQ(c.calls, 1);
  EXPECT_TRUE(c.result->ok);
  EXPECT_EQ(c.result->status, 200);
  EXPECT_EQ(c.result->body, "2026/12/17 16:12:26");
  EXPECT_EQ(web.inFlight(), 0u);
  web.Poll();
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(web.requests(), std::vector<std::string>{"https://clock/"});
}

TEST(FakeWebFetch, RoutesGiveTheirOutcome) {
  struct Case {
    const char* name;
    std::function<void(FakeWebFetch&)> setUp;
    bool ok;
    std::string bodyOrError;
  };
  const std::string url = "https://a/";
  const Case cases[] = {
      {"reply", [&](FakeWebFetch& w) { w.Reply(url, "version:1.0.6"); }, true, "version:1.0.6"},
      {"fail always", [&](FakeWebFetch& w) { w.Fail(url, "down", true); }, false, "down"},
      {"unknown url", [](FakeWebFetch&) {}, false, "no route to https://a/"},
      {"serve", [&](FakeWebFetch& w) { w.Serve(url, [](WebResult& r) {
                                         r = WebResult{true, 200, "served", ""};
                                       }); },
       true, "served"},
      {"last route wins", [&](FakeWebFetch& w) { w.Fail(url, "down", true), w.Reply(url, "back"); }, true, "back"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    FakeWebFetch web;
    tc.setUp(web);
    for (int i = 0; i < 2; ++i) {  // a route answers every request, not just the first
      Catch c;
      web.Get(url, c.Done());
      web.Poll();
      ASSERT_EQ(c.calls, 1);
      EXPECT_EQ(c.result->ok, tc.ok);
      EXPECT_EQ(tc.ok ? c.result->body : c.result->error, tc.bodyOrError);
    }
  }
}

TEST(FakeWebFetch, OneShotFailuresAreTakenInOrderByTheNextRequests) {
  FakeWebFetch web;
  web.Reply("u", "fine");
  web.Fail("u", "first");
  web.Fail("u", "second");
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    web.Get("u", [&](const WebResult& r) { seen.push_back(r.ok ? r.body : "error " + r.error); });
  }
  web.Poll();
  EXPECT_EQ(seen, (std::vector<std::string>{"error first", "error second", "fine"}));
}

TEST(FakeWebFetch, HangStaysInFlightUntilAnotherRouteIsSet) {
  FakeWebFetch web;
  web.Hang("u");
  Catch c;
  web.Get("u", c.Done());
  for (int i = 0; i < 100; ++i) web.Poll();
  EXPECT_EQ(c.calls, 0);
  EXPECT_EQ(web.inFlight(), 1u);
  web.Reply("u", "late");
  web.Poll();
  ASSERT_EQ(c.calls, 1);
  EXPECT_EQ(c.result->body, "late");
}

TEST(FakeWebFetch, ServeRunsTheHandlerWhenTheReplyIsDelivered) {
  FakeWebFetch web;
  int calls = 0;
  web.Serve("clock", [&](WebResult& r) {
    ++calls;
    r = WebResult{true, 200, std::to_string(calls), ""};
  });
  web.SetDelayFrames(3);
  Catch c;
  web.Get("clock", c.Done());
  web.Poll();
  web.Poll();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(c.calls, 0);
  web.Poll();
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(c.calls, 1);
  EXPECT_EQ(c.result->body, "1");
}

TEST(FakeWebFetch, ARequestMadeInACallbackWaitsForTheNextPoll) {
  FakeWebFetch web;
  web.Reply("a", "A");
  web.Reply("b", "B");
  std::vector<std::string> got;
  web.Get("a", [&](const WebResult& r) {
    got.push_back(r.body);
    web.Get("b", [&](const WebResult& r2) { got.push_back(r2.body); });
  });
  web.Poll();
  EXPECT_EQ(got, std::vector<std::string>{"A"});
  EXPECT_EQ(web.inFlight(), 1u);
  web.Poll();
  EXPECT_EQ(got, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(web.requests(), (std::vector<std::string>{"a", "b"}));
}

TEST(FakeWebFetchTest, KeepsABoundedRecordOfRequests) {
  FakeWebFetch web;
  const std::size_t asked = FakeWebFetch::kKeptRequests * 3;
  for (std::size_t i = 0; i < asked; ++i) web.Get("u" + std::to_string(i), [](const WebResult&) {});
  web.Poll();
  ASSERT_EQ(web.requests().size(), FakeWebFetch::kKeptRequests);
  EXPECT_EQ(web.requests().back(), "u" + std::to_string(asked - 1));
  EXPECT_EQ(web.requests().front(), "u" + std::to_string(asked - FakeWebFetch::kKeptRequests));
}

// ---------------------------------------------------------------- libcurl

// A local server whose /gated reply sends its first half, then waits for the test.
class CurlWebFetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/hello",
                [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    server_.Get(R"(/size/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
    });
    server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      const std::size_t total = std::stoul(req.matches[1]);
      res.set_chunked_content_provider("text/plain", [total](std::size_t offset, httplib::DataSink& sink) {
        const std::string chunk(std::min<std::size_t>(4096, total - offset), 'y');
        sink.write(chunk.data(), chunk.size());
        if (offset + chunk.size() >= total) sink.done();
        return true;
      });
    });
    server_.Get("/gated", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](std::size_t offset, httplib::DataSink& sink) {
        if (offset == 0) {
          sink.write("first-", 6);
          firstSent_.set_value();
          return true;
        }
        gate_.get_future().wait();
        sink.write("second", 6);
        sink.done();
        return true;
      });
    });
    server_.Get("/to-hello", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    server_.Get("/to-file",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the listen loop is running would be lost and TearDown would wait forever.
    while (!server_.is_running()) std::this_thread::yield();
  }

  void TearDown() override {
    OpenGate();
    server_.stop();
    thread_.join();
  }

  void OpenGate() {
    if (!gateOpen_) gate_.set_value();
    gateOpen_ = true;
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Polls like the frame loop does; the wall-clock limit only keeps a broken build from hanging.
  static bool PollUntil(engine::WebFetch& web, const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      web.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  static WebResult Fetch(engine::WebFetch& web, const std::string& url) {
    Catch c;
    web.Get(url, c.Done());
    EXPECT_TRUE(PollUntil(web, [&] { return c.calls > 0; })) << url;
    EXPECT_EQ(c.calls, 1);
    return c.result.value_or(WebResult{});
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::promise<void> firstSent_;
  std::promise<void> gate_;
  bool gateOpen_ = false;
};

// The clock's cycle, a request and then its reply, over and over: once the first few have
// sized the buffers, neither fetcher allocates on our side (curl's own are its affair).
TEST_F(CurlWebFetchTest, ASteadyCycleOfRequestsAllocatesNothingOnOurSide) {
  if (!heap::Counting()) GTEST_SKIP() << "allocations are not counted under the sanitizers";
  FakeWebFetch fake;
  const std::string fakeUrl = "http://clock.invalid/time";
  fake.Serve(fakeUrl, [](WebResult& r) {
    r.ok = true;
    r.body.assign("2026/03/01 10:00:00");
  });
  CurlWebFetch curl;
  engine::LateWebFetch late;
  const std::string curlUrl = Url("/hello");
  struct Case {
    const char* name;
    engine::WebFetch& web;
    const std::string& url;
  } cases[] = {{"fake", fake, fakeUrl}, {"curl", curl, curlUrl}, {"late", late, curlUrl}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    int replies = 0;
    bool ok = true;
    auto cycle = [&] {
      const int before = replies;
      c.web.Get(c.url, [&replies, &ok](const WebResult& r) {
        ok = ok && r.ok && !r.body.empty();
        ++replies;
      });
      return PollUntil(c.web, [&] { return replies > before; });
    };
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(cycle());
    const long long before = heap::ThisThreadAllocations();
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(cycle());
    EXPECT_EQ(heap::ThisThreadAllocations() - before, 0);
    EXPECT_TRUE(ok);
  }
}

// A socket that listens but never accepts: the kernel completes the handshake, nobody answers.
struct SilentSocket : LoopbackListener {
  SilentSocket() : LoopbackListener(4) {}
};

TEST_F(CurlWebFetchTest, FetchesABody) {
  CurlWebFetch web;
  const WebResult r = Fetch(web, Url("/hello"));
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "hello");
  EXPECT_EQ(web.inFlight(), 0u);
}

// The window's fetcher takes requests before its library has loaded: they wait, count as
// in flight, complete in no Get, and are fetched once it has.
TEST_F(CurlWebFetchTest, RequestsMadeBeforeTheLibraryLoadsAreFetchedAfterIt) {
  engine::LateWebFetch web(WithTimeout(120000));
  EXPECT_FALSE(web.Wait(60000));  // nothing in flight
  Catch first, second;
  web.Get(Url("/hello"), first.Done());
  web.Get(Url("/size/3"), second.Done());
  EXPECT_EQ(web.inFlight(), 2u);
  EXPECT_EQ(first.calls + second.calls, 0);
  // The library's load (from the second poll on) is news for a loop that waits: the wait
  // ends well before its span.
  web.Poll();
  web.Poll();
  const auto waited = std::chrono::steady_clock::now();
  web.Wait(60000);
  EXPECT_LT(std::chrono::steady_clock::now() - waited, std::chrono::seconds(30));
  ASSERT_TRUE(PollUntil(web, [&] { return first.calls > 0 && second.calls > 0; }));
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);
  EXPECT_TRUE(first.result->ok) << first.result->error;
  EXPECT_EQ(first.result->body, "hello");
  EXPECT_EQ(second.result->body, "xxx");
  EXPECT_EQ(web.inFlight(), 0u);
  // Once loaded, a request goes straight to the library.
  EXPECT_EQ(Fetch(web, Url("/hello")).body, "hello");
}

// The window's fetcher sends a request asked for later from its own thread when it falls
// due, and wakes the loop once the reply is in: the loop neither sends nor polls meanwhile.
// The reply still reaches its callback only in Poll, on the loop's thread.
TEST_F(CurlWebFetchTest, ARequestAskedForLaterIsSentWhenDueAndTheReplyWakesTheLoop) {
  engine::LateWebFetch web(WithTimeout(120000));
  ASSERT_TRUE(web.delays());
  std::promise<void> woken;
  int wakes = 0;  // under the fetcher's lock
  ASSERT_TRUE(web.WakeWith([&] {
    if (wakes++ == 0) woken.set_value();
  }));
  web.Poll();
  web.Poll();  // the thread has started
  Catch c;
  const auto asked = std::chrono::steady_clock::now();
  web.GetAfter(0.3, Url("/hello"), c.Done());
  EXPECT_EQ(web.inFlight(), 1u);
  ASSERT_EQ(woken.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  // Not sent before its time: a reply can only be in after it was asked for.
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(300));
  EXPECT_EQ(c.calls, 0);
  web.Poll();
  ASSERT_EQ(c.calls, 1);
  EXPECT_TRUE(c.result->ok) << c.result->error;
  EXPECT_EQ(c.result->body, "hello");
  EXPECT_EQ(web.inFlight(), 0u);
  web.WakeWith({});
}

// A fetcher that goes while a request waits, for its time or for a reply that does not
// come, neither waits for it nor calls back: its thread ends at once.
TEST_F(CurlWebFetchTest, AFetcherGoneWhileARequestWaitsEndsAtOnceWithoutCallingBack) {
  SilentSocket silent;
  const std::string silentUrl = "http://127.0.0.1:" + std::to_string(silent.port) + "/";
  for (const bool onTheWire : {false, true}) {
    SCOPED_TRACE(onTheWire ? "a reply awaited" : "a time awaited");
    Catch c;
    std::optional<engine::LateWebFetch> web(std::in_place, WithTimeout(120000));
    if (onTheWire)
      web->Get(silentUrl, c.Done());
    else
      web->GetAfter(600, Url("/hello"), c.Done());
    // Once this one is in, the library has loaded, and the other (asked before it, so sent
    // before it where due) is on the wire or waits for its time.
    EXPECT_EQ(Fetch(*web, Url("/size/2")).body, "xx");
    EXPECT_EQ(web->inFlight(), 1u);
    const auto start = std::chrono::steady_clock::now();
    web.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(c.calls, 0);
  }
}

TEST_F(CurlWebFetchTest, ABodyArrivesOverSeveralPollsWithoutBlocking) {
  CurlWebFetch web(WithTimeout(5000));
  Catch c;
  web.Get(Url("/gated"), c.Done());
  auto firstSent = firstSent_.get_future();
  // The server now holds back the rest; every Poll must return at once meanwhile.
  ASSERT_TRUE(PollUntil(web, [&] { return firstSent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  for (int i = 0; i < 20; ++i) {
    web.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(c.calls, 0);
  EXPECT_EQ(web.inFlight(), 1u);
  OpenGate();
  ASSERT_TRUE(PollUntil(web, [&] { return c.calls > 0; }));
  EXPECT_TRUE(c.result->ok) << c.result->error;
  EXPECT_EQ(c.result->body, "first-second");
}

// The loop's sleep while only a reply is awaited: it ends when the reply comes, not at the
// end of its span (a minute here, which a broken Wait would sleep through for every round);
// with nothing in flight, or on a fetcher without sockets, it declines at once.
TEST_F(CurlWebFetchTest, WaitEndsWhenTheReplyComes) {
  CurlWebFetch web(WithTimeout(120000));
  EXPECT_FALSE(web.Wait(60000));
  FakeWebFetch fake;
  fake.Reply("https://clock/", "x");
  fake.Get("https://clock/", [](const WebResult&) {});
  EXPECT_FALSE(fake.Wait(60000));

  Catch c;
  web.Get(Url("/gated"), c.Done());
  auto firstSent = firstSent_.get_future();
  ASSERT_TRUE(PollUntil(web, [&] { return firstSent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  std::thread opener([this] { OpenGate(); });
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < 100 && c.calls == 0; ++round) {
    web.Wait(60000);
    web.Poll();
  }
  opener.join();
  ASSERT_EQ(c.calls, 1);
  EXPECT_EQ(c.result->body, "first-second");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50)) << "a Wait slept its whole span";
}

TEST_F(CurlWebFetchTest, FailuresGiveAShortError) {
  int closedPort = 0;
  {
    SilentSocket s;  // bound, then closed before anyone connects: the port refuses
    closedPort = s.port;
  }
  struct Case {
    std::string url;
    bool ok;
    std::string error;
    long status;
  };
  const Case cases[] = {
      {Url("/missing"), false, "HTTP 404", 404},
      {Url("/size/65536"), true, "", 200},
      {Url("/size/65537"), false, "reply too large", 200},
      {Url("/chunked/65536"), true, "", 200},
      {Url("/chunked/200000"), false, "reply too large", 200},
      {"ftp://127.0.0.1:" + std::to_string(port_) + "/", false, "unsupported protocol", 0},
      {"file:///etc/hostname", false, "unsupported protocol", 0},
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/", false, "could not connect", 0},
      {"not a url", false, "bad URL", 0},
  };
  CurlWebFetch web;
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.url);
    const WebResult r = Fetch(web, tc.url);
    EXPECT_EQ(r.ok, tc.ok) << r.error;
    EXPECT_EQ(r.error, tc.error);
    EXPECT_EQ(r.status, tc.status);
    if (!r.ok) {
      EXPECT_EQ(r.body, "");
    }
  }
}

// A redirect could send the clock or the version check anywhere, to a host the settings
// never named: none is followed, and a 3xx reply is a failed request that says why.
TEST_F(CurlWebFetchTest, ARedirectIsAFailedRequestAndIsNotFollowed) {
  httplib::Server other;
  int otherHits = 0;
  std::mutex hitsMutex;
  other.Get("/.*", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(hitsMutex);
    ++otherHits;
    res.set_content("2999/01/01 00:00:00", "text/plain");
  });
  const int otherPort = other.bind_to_any_port("127.0.0.2");
  ASSERT_GT(otherPort, 0);
  std::thread otherThread([&] { other.listen_after_bind(); });
  while (!other.is_running()) std::this_thread::yield();
  const std::string elsewhere = "http://127.0.0.2:" + std::to_string(otherPort) + "/";
  server_.Get("/to-other-host", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(elsewhere); });
  server_.Get("/moved", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(elsewhere, 301); });
  server_.Get("/to-other-port", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://127.0.0.1:" + std::to_string(otherPort) + "/");
  });

  struct Case {
    const char* path;
    long status;
  };
  const Case cases[] = {
      {"/to-other-host", 302}, {"/moved", 301}, {"/to-other-port", 302}, {"/to-hello", 302}, {"/to-file", 302},
  };
  CurlWebFetch web;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const WebResult r = Fetch(web, Url(c.path));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.error, "HTTP " + std::to_string(c.status) + ": redirect not followed");
    EXPECT_EQ(r.body, "");
  }
  other.stop();
  otherThread.join();
  EXPECT_EQ(otherHits, 0);
  // The fetcher is still good for the next request.
  EXPECT_EQ(Fetch(web, Url("/hello")).body, "hello");
}

TEST_F(CurlWebFetchTest, AServerThatNeverAnswersTimesOut) {
  SilentSocket silent;
  CurlWebFetch web(WithTimeout(300));
  const WebResult r = Fetch(web, "http://127.0.0.1:" + std::to_string(silent.port) + "/");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "timed out");
}

TEST_F(CurlWebFetchTest, DestroyingWithARequestInFlightRunsNoCallback) {
  SilentSocket silent;
  Catch c;
  {
    CurlWebFetch web;
    web.Get("http://127.0.0.1:" + std::to_string(silent.port) + "/", c.Done());
    web.Get(Url("/gated"), c.Done());
    for (int i = 0; i < 5; ++i) web.Poll();
    web.Get("ftp://x/", c.Done());  // would fail at once, but is never polled
    EXPECT_GT(web.inFlight(), 0u);
  }
  EXPECT_EQ(c.calls, 0);
}

TEST_F(CurlWebFetchTest, ACallbackMayStartTheNextRequest) {
  CurlWebFetch web;
  std::vector<std::string> got;
  web.Get(Url("/hello"), [&](const WebResult& r) {
    got.push_back(r.body);
    web.Get(Url("/size/3"), [&](const WebResult& r2) { got.push_back(r2.body); });
  });
  ASSERT_TRUE(PollUntil(web, [&] { return got.size() == 2; }));
  EXPECT_EQ(got, (std::vector<std::string>{"hello", "xxx"}));
  EXPECT_EQ(web.inFlight(), 0u);
}

// ---------------------------------------------------------------- the window's fetcher, alone

// Asks `requests` requests of `web` in turn, each from the last one's callback and
// `seconds` after it, as the clock asks; the loop waits as the window's does. True once all
// were answered well.
bool AskInTurn(engine::LateWebFetch& web, const std::string& url, int requests, double seconds) {
  int replies = 0;
  bool ok = true;
  std::function<void(const WebResult&)> done = [&](const WebResult& r) {
    ok = ok && r.ok;
    if (++replies < requests) web.GetAfter(seconds, url, done);
  };
  web.GetAfter(seconds, url, done);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (replies < requests && std::chrono::steady_clock::now() < limit) {
    web.Wait(1000);
    web.Poll();
  }
  return ok && replies == requests;
}

// The clock's cycle on the window's fetcher, over a kept connection to a server that
// answers in one write: the fetch thread sleeps until a request falls due and then until
// its reply comes, and for nothing else (asking for the next request does not wake it).
TEST(LateWebFetchTest, ARequestAskedForLaterCostsTheFetchThreadTwoSleeps) {
  CannedHttpServer server(true);
  engine::LateWebFetch web(WithTimeout(120000));
  ASSERT_TRUE(web.WakeWith([] {}));
  web.Poll();
  const std::vector<int> before = Threads();
  web.Poll();  // the thread starts
  std::vector<int> started;
  std::ranges::set_difference(Threads(), before, std::back_inserter(started));
  ASSERT_EQ(started.size(), 1u);
  const int thread = started[0];
  ASSERT_TRUE(AskInTurn(web, server.url(), 2, 0));  // loaded and connected

  constexpr int kRequests = 20;
  const long long sleeps = Sleeps(thread);
  ASSERT_TRUE(AskInTurn(web, server.url(), kRequests, 0.02));
  // Two a request; what is over is left for a thread held up on the lock now and then.
  EXPECT_LE(Sleeps(thread) - sleeps, kRequests * 5 / 2);
  web.WakeWith({});
}

// A request asked while another waits for a far time goes at its own: at once when due now,
// or when its shorter wait is over; the far one still waits, and goes without a callback
// when the fetcher does. Each case's limit is half the longest sleep of the fetch thread,
// which a request left to it would wait out.
TEST(LateWebFetchTest, ARequestAskedWhileAnotherWaitsGoesAtItsOwnTime) {
  CannedHttpServer server(true);
  for (const double seconds : {0.0, 0.25}) {
    SCOPED_TRACE(seconds);
    Catch far, near;
    engine::LateWebFetch web(WithTimeout(120000));
    web.Poll();
    web.Poll();
    ASSERT_TRUE(AskInTurn(web, server.url(), 1, 0));  // the thread sleeps in curl
    web.GetAfter(600, server.url(), far.Done());
    const auto asked = std::chrono::steady_clock::now();
    web.GetAfter(seconds, server.url(), near.Done());
    while (near.calls == 0 && std::chrono::steady_clock::now() - asked < std::chrono::seconds(30)) {
      web.Wait(1000);
      web.Poll();
    }
    ASSERT_EQ(near.calls, 1);
    EXPECT_TRUE(near.result->ok) << near.result->error;
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::duration<double>(seconds));
    EXPECT_EQ(far.calls, 0);
    EXPECT_EQ(web.inFlight(), 1u);
  }
}

// A request asked while the fetch thread runs curl's transfers, there being nothing else on
// the wire or waiting, is still sent: the thread looks at what was asked before it sleeps.
// The first request of each pair fails at once inside curl (an unsupported scheme); the
// second is asked a varying moment after it, so that over the rounds some land while the
// thread is in curl with the first.
TEST(LateWebFetchTest, ARequestAskedWhileTheThreadIsInCurlIsNotLeftWaiting) {
  CannedHttpServer server(true);
  engine::LateWebFetch web(WithTimeout(120000));
  web.Poll();
  web.Poll();
  ASSERT_TRUE(AskInTurn(web, server.url(), 1, 0));
  for (int round = 0; round < 300; ++round) {
    Catch first, second;
    web.Get("ftp://127.0.0.1/", first.Done());
    const auto asked = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - asked < std::chrono::microseconds(round % 100)) {
    }
    web.Get(server.url(), second.Done());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((first.calls == 0 || second.calls == 0) && std::chrono::steady_clock::now() < limit) {
      web.Wait(1000);
      web.Poll();
    }
    ASSERT_EQ(first.calls, 1) << "round " << round;
    ASSERT_EQ(second.calls, 1) << "round " << round;
    EXPECT_TRUE(second.result->ok) << second.result->error;
  }
}

}  // namespace
