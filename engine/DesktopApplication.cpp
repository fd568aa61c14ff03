#include "engine/DesktopApplication.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Log.h"

namespace engine {

namespace {

// In the forked children only async-signal-safe calls: report errno through the pipe, exit.
[[noreturn]] void FailChild(int reportFd) {
  int err = errno;
  [[maybe_unused]] auto n = write(reportFd, &err, sizeof err);
  _exit(127);
}

}  // namespace

DesktopApplication::DesktopApplication(std::string opener) : opener_(std::move(opener)) {}

bool DesktopApplication::OpenURL(const std::string& url) {
  if (!IsBrowserUrl(url)) {
    Log::Warning(fmt::format("refused to open \"{}\": only http and https addresses are opened", url));
    return false;
  }
  // Everything the children need is prepared before fork: no allocation after it.
  std::string program = opener_;
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};

  // The grandchild reports an exec failure through this pipe; close-on-exec turns a
  // successful exec into end-of-file.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    Log::Warning(fmt::format("cannot open \"{}\": pipe: {}", url, std::strerror(errno)));
    return false;
  }
  pid_t child = fork();
  if (child < 0) {
    int err = errno;
    close(report[0]);
    close(report[1]);
    Log::Warning(fmt::format("cannot open \"{}\": fork: {}", url, std::strerror(err)));
    return false;
  }
  if (child == 0) {
    // Double fork: the middle process exits at once, so the opener is adopted by init and
    // never lingers as our zombie however long it runs.
    close(report[0]);
    pid_t grandchild = fork();
    if (grandchild < 0) FailChild(report[1]);
    if (grandchild > 0) _exit(0);
    setsid();
    int null = open("/dev/null", O_RDWR);
    if (null < 0) FailChild(report[1]);
    for (int fd = 0; fd <= 2; ++fd) {
      if (dup2(null, fd) < 0) FailChild(report[1]);
    }
    if (null > 2) close(null);
    execvp(argv[0], argv);
    FailChild(report[1]);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t got;
  do {
    got = read(report[0], &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof err)) {
    Log::Warning(fmt::format("cannot open \"{}\": {}: {}", url, opener_, std::strerror(err)));
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Log::Warning(fmt::format("cannot open \"{}\": the launcher process failed", url));
    return false;
  }
  Log::Info(fmt::format("opening {}", url));
  return true;
}

Reachability DesktopApplication::internetReachability() const {
  // Notices are read at every call, so none piles up while the answer is kept.
  const bool changed = watch_.Changed();
  const auto now = std::chrono::steady_clock::now();
  const bool stale = !watch_.watching() && now - scannedAt_ >= std::chrono::seconds(1);
  if (known_ && !changed && !stale) return *known_;
  scannedAt_ = now;
  // A failed read is answered as no network, as before, but not kept.
  known_ = Scan();
  return known_.value_or(Reachability::NotReachable);
}

std::optional<Reachability> DesktopApplication::Scan() const {
  ++scans_;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  bool found = false;
  for (ifaddrs* it = list; it && !found; it = it->ifa_next) {
    if (!it->ifa_addr) continue;
    int family = it->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    unsigned flags = it->ifa_flags;
    found = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return found ? Reachability::ReachableViaLocalArea : Reachability::NotReachable;
}

}  // namespace engine
