// One clock poll as the game makes it: a request through the real web fetch to a local
// server, waited for as the window's loop waits for it, and the reply taken. The CPU column
// is this thread's, which plays the game's main thread; the server runs on a thread of its
// own. Kept: the server keeps the connection for the next request, as clockd does; Closing:
// it closes after every reply, so every poll connects anew. The *Process pair measures the
// whole process (the server's thread too, the same for both): the fetch on this thread
// against the window's, whose requests run on a thread of their own.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "engine/CurlWebFetch.h"
#include "engine/LateWebFetch.h"
#include "tests/support/LoopbackListener.h"

namespace {

class LocalServer {
 public:
  explicit LocalServer(bool keep) : keep_(keep) {
    url_ = "http://127.0.0.1:" + std::to_string(listener_.port) + "/";
    thread_ = std::thread([this] { Serve(); });
  }
  ~LocalServer() {
    stop_ = true;
    thread_.join();
  }
  const std::string& url() const { return url_; }

 private:
  bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 20) > 0;
  }
  void Serve() {
    const std::string reply = std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 19\r\n") +
                              (keep_ ? "Keep-Alive: timeout=5\r\n" : "Connection: close\r\n") +
                              "\r\n2027/01/01 12:00:00";
    char buf[2048];
    while (!stop_) {
      if (!Readable(listener_.fd)) continue;
      const int fd = accept4(listener_.fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::string in;
      for (bool open = true; open && !stop_;) {
        if (!Readable(fd)) continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, static_cast<std::size_t>(n));
        for (std::size_t end; open && (end = in.find("\r\n\r\n")) != std::string::npos;) {
          in.erase(0, end + 4);
          send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
          open = keep_;
        }
      }
      close(fd);
    }
  }

  bool keep_;
  LoopbackListener listener_;
  std::string url_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// As the loop waits for a reply from each fetcher: on the socket for the one on its thread,
// until the fetcher's thread has it ready for the window's.
template <class Fetch = engine::CurlWebFetch>
void ClockPoll(benchmark::State& state, bool keep) {
  LocalServer server(keep);
  Fetch web;
  bool done = false, ok = true;
  auto poll = [&] {
    done = false;
    web.Get(server.url(), [&](const engine::WebResult& r) {
      ok = ok && r.ok;
      done = true;
    });
    web.Poll();
    while (!done) {
      web.Wait(100);
      web.Poll();
    }
  };
  for (int i = 0; i < 5; ++i) poll();
  for (auto _ : state) poll();
  if (!ok) state.SkipWithError("a poll failed");
}

void BM_ClockPollKept(benchmark::State& state) {
  ClockPoll(state, true);
}
void BM_ClockPollClosing(benchmark::State& state) {
  ClockPoll(state, false);
}
void BM_ClockPollKeptProcess(benchmark::State& state) {
  ClockPoll(state, true);
}
void BM_ClockPollLateProcess(benchmark::State& state) {
  ClockPoll<engine::LateWebFetch>(state, true);
}
BENCHMARK(BM_ClockPollKept);
BENCHMARK(BM_ClockPollClosing);
BENCHMARK(BM_ClockPollKeptProcess)->MeasureProcessCPUTime();
BENCHMARK(BM_ClockPollLateProcess)->MeasureProcessCPUTime();

}  // namespace
