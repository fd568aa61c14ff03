// clockd: the clock endpoint and version page, for local play and tests.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>

#include "tools/clockd/ClockFormat.h"
#include "tools/clockd/ClockOptions.h"

using clockd::ClockOptions;

int main(int argc, char** argv) {
  const auto parsed = clockd::ParseClockOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "clockd: %s\n%s", parsed.error.c_str(), clockd::ClockUsage().c_str());
    return 2;
  }
  const ClockOptions& options = parsed.options;
  if (options.help) {
    std::fputs(clockd::ClockUsage().c_str(), stdout);
    return 0;
  }

  // Signals are taken by one thread with sigwait, so that stop() never runs inside a handler.
  // Blocked before any thread starts, so the server's workers inherit the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  const bool https = !options.certFile.empty();
  std::unique_ptr<httplib::Server> server;
  if (https) {
    auto ssl = std::make_unique<httplib::SSLServer>(options.certFile.c_str(), options.keyFile.c_str());
    if (!ssl->is_valid()) {
      std::fprintf(stderr, "clockd: cannot load the certificate %s or the key %s\n", options.certFile.c_str(),
                   options.keyFile.c_str());
      return 1;
    }
    server = std::move(ssl);
  } else {
    server = std::make_unique<httplib::Server>();
  }

  const std::int64_t offset = options.offsetSeconds;
  server->Get("/", [offset](const httplib::Request&, httplib::Response& res) {
    res.set_content(clockd::FormatClockAt(std::time(nullptr), offset), "text/plain");
  });
  const std::string versionPage = "version:" + options.versionText;
  server->Get("/version", [versionPage](const httplib::Request&, httplib::Response& res) {
    res.set_content(versionPage, "text/plain");
  });

  int port = options.port;
  if (port == 0) {
    port = server->bind_to_any_port(options.host);
    if (port < 0) port = 0;
  } else if (!server->bind_to_port(options.host, port)) {
    port = 0;
  }
  if (port == 0) {
    std::fprintf(stderr, "clockd: cannot listen on %s:%d\n", options.host.c_str(), options.port);
    return 1;
  }
  std::printf("listening on %s://%s:%d\n", https ? "https" : "http", options.host.c_str(), port);
  std::fflush(stdout);

  std::atomic<bool> stoppedBySignal{false};
  std::atomic<bool> listenEnded{false};
  std::thread signalThread([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (listenEnded) return;
    stoppedBySignal = true;
    // A stop() before the listen loop runs is ignored by the server, so wait for the loop.
    while (!server->is_running() && !listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server->stop();
  });
  const bool listened = server->listen_after_bind();
  listenEnded = true;
  if (!stoppedBySignal) kill(getpid(), SIGTERM);  // wakes the signal thread; the signal stays blocked
  signalThread.join();
  return listened || stoppedBySignal ? 0 : 1;
}
