#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/LoopbackListener.h"

// A small HTTP server on a thread of its own that answers every request on 127.0.0.1 with
// the same short reply in one write, as the clock's server does. Kept: it keeps the
// connection for the next request; else it closes after every reply.
class CannedHttpServer {
 public:
  explicit CannedHttpServer(bool keep) : keep_(keep) {
    url_ = "http://127.0.0.1:" + std::to_string(listener_.port) + "/";
    thread_ = std::thread([this] { Serve(); });
  }
  ~CannedHttpServer() {
    stop_ = true;
    thread_.join();
  }
  CannedHttpServer(const CannedHttpServer&) = delete;
  CannedHttpServer& operator=(const CannedHttpServer&) = delete;
  const std::string& url() const { return url_; }
  static constexpr const char* kBody = "2027/01/01 12:00:00";

 private:
  bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 20) > 0;
  }
  void Serve() {
    const std::string reply = std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 19\r\n") +
                              (keep_ ? "Keep-Alive: timeout=5\r\n" : "Connection: close\r\n") + "\r\n" + kBody;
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
