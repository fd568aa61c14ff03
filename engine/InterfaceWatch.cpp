#include "engine/InterfaceWatch.h"

#include <fmt/format.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Log.h"

namespace engine {

InterfaceWatch::InterfaceWatch() {
  const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) {
    Log::Warning(fmt::format("no notice of network changes (netlink: {}); the interfaces are read every second",
                             std::strerror(errno)));
    return;
  }
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    Log::Warning(fmt::format("no notice of network changes (netlink bind: {}); the interfaces are read every second",
                             std::strerror(errno)));
    close(fd);
    return;
  }
  fd_ = fd;
}

InterfaceWatch::~InterfaceWatch() {
  if (fd_ >= 0) close(fd_);
}

bool InterfaceWatch::Changed() {
  if (fd_ < 0) return false;
  bool changed = false;
  // What a notice says does not matter, only that one came: the interfaces are read afresh.
  alignas(nlmsghdr) char buffer[8192];
  for (;;) {
    const ssize_t got = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      changed = true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // ENOBUFS: the kernel dropped notices that did not fit, so something changed unseen.
    if (got < 0 && errno == ENOBUFS) {
      changed = true;
      continue;
    }
    return changed;
  }
}

}  // namespace engine
