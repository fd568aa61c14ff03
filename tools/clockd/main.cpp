// clockd: the clock endpoint and version page, for local play and tests.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "tools/clockd/ClockFormat.h"
#include "tools/clockd/ClockOptions.h"
#include "tools/clockd/ClockServer.h"

using clockd::ClockOptions;

// Exits with 2 for a bad command line, 1 when starting or serving fails, and 0 after --help or a
// stop signal.
int main(int argc, char** argv) {
  const auto parsed = clockd::ParseClockOptions(std::vector<std::string>(argv + 1, argv + argc));
  // Tested before help: parsing goes on after --help, so "--help --port x" reports the bad port.
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "clockd: %s\n%s", parsed.error.c_str(), clockd::ClockUsage().c_str());
    return 2;
  }
  const ClockOptions& options = parsed.options;
  if (options.help) {
    std::fputs(clockd::ClockUsage().c_str(), stdout);
    return 0;
  }

  // SIGINT and SIGTERM arrive through a signalfd that the serving loop polls.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Blocked before the signalfd is made: left unblocked, a SIGINT would take its default action
  // and end the process instead of waiting to be read.
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  int stopFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (stopFd < 0) {
    std::fprintf(stderr, "clockd: cannot watch for signals\n");
    return 1;
  }

  // A client gone mid-reply must not end the server (TLS writes with write(), not send()).
  signal(SIGPIPE, SIG_IGN);
  clockd::ClockServer server;
  const bool https = !options.certFile.empty();
  if (https) {
    std::string error;
    if (!server.UseTls(options.certFile, options.keyFile, error)) {
      std::fprintf(stderr, "clockd: cannot load the certificate %s or the key %s (%s)\n", options.certFile.c_str(),
                   options.keyFile.c_str(), error.c_str());
      return 1;
    }
  }
  const std::int64_t offset = options.offsetSeconds;
  // Called for each reply, so the time is read anew, while the version page is fixed at start.
  server.Route("/", [offset] { return clockd::FormatClockAt(std::time(nullptr), offset); });
  const std::string versionPage = "version:" + options.versionText;
  server.Route("/version", [versionPage] { return versionPage; });

  const int port = server.Bind(options.host, options.port);
  // Bind gives the port really bound, or -1. With --port 0 that is the one the system picked, so
  // the listening line prints port, not options.port.
  if (port <= 0) {
    std::fprintf(stderr, "clockd: cannot listen on %s:%d\n", options.host.c_str(), options.port);
    return 1;
  }
  std::printf("listening on %s://%s:%d\n", https ? "https" : "http", options.host.c_str(), port);
  // Stdout is fully buffered into a pipe and Run blocks: unflushed, a reader waiting for the port
  // would not see it while the server runs.
  std::fflush(stdout);
  const bool ok = server.Run(stopFd);
  ::close(stopFd);
  return ok ? 0 : 1;
}
