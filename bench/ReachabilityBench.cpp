#include <benchmark/benchmark.h>
#include <ifaddrs.h>

#include "engine/DesktopApplication.h"

namespace {

// The network check as the save pass makes it ten times a second: the kept answer, with
// one read of the notice socket.
void BM_ReachabilityAsked(benchmark::State& state) {
  engine::DesktopApplication app;
  app.internetReachability();
  for (auto _ : state) benchmark::DoNotOptimize(app.internetReachability());
}
BENCHMARK(BM_ReachabilityAsked);

// What each check cost when it read the interfaces every time: the system's list alone.
void BM_InterfacesRead(benchmark::State& state) {
  for (auto _ : state) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) freeifaddrs(list);
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_InterfacesRead);

}  // namespace
