// One clock poll as the game makes it: a request through the real web fetch to a local
// server, waited for as the window's loop waits for it, and the reply taken. The CPU column
// is this thread's, which plays the game's main thread; the server runs on a thread of its
// own. Kept: the server keeps the connection for the next request, as clockd does; Closing:
// it closes after every reply, so every poll connects anew. The *Process pair measures the
// whole process (the server's thread too, the same for both): the fetch on this thread
// against the window's, whose requests run on a thread of their own; AskedForLater, the
// window's as the clock asks, each request a little after the last reply.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/CurlWebFetch.h"
#include "engine/LateWebFetch.h"
#include "tests/support/CannedHttpServer.h"

namespace {

// As the loop waits for a reply from each fetcher: on the socket for the one on its thread,
// until the fetcher's thread has it ready for the window's. Each request is asked `seconds`
// after the last reply.
template <class Fetch = engine::CurlWebFetch>
void ClockPoll(benchmark::State& state, bool keep, double seconds = 0) {
  CannedHttpServer server(keep);
  Fetch web;
  bool done = false, ok = true;
  auto poll = [&] {
    done = false;
    web.GetAfter(seconds, server.url(), [&](const engine::WebResult& r) {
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
// As the clock asks on the window's fetcher: its thread waits out each request's time.
void BM_ClockPollLateAskedForLaterProcess(benchmark::State& state) {
  ClockPoll<engine::LateWebFetch>(state, true, 0.01);
}
BENCHMARK(BM_ClockPollKept);
BENCHMARK(BM_ClockPollClosing);
BENCHMARK(BM_ClockPollKeptProcess)->MeasureProcessCPUTime();
BENCHMARK(BM_ClockPollLateProcess)->MeasureProcessCPUTime();
BENCHMARK(BM_ClockPollLateAskedForLaterProcess)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
