#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

typedef struct ssl_ctx_st SSL_CTX;

namespace clockd {

// A small HTTP/1.1 (or HTTPS) server for GET and HEAD of a few fixed pages. A connection is
// kept for the client's next request (HTTP/1.1 persistent connections), so a client that
// asks again and again connects once. Every connection is served by one poll loop, so a
// client that sends slowly only holds its own connection: each request has kRequestSeconds
// from the accept (or from its first byte on a kept connection) to arrive whole and
// kRequestSeconds more to be taken; a kept connection waits kIdleSeconds for its next.
class ClockServer {
 public:
  static constexpr double kRequestSeconds = 3;
  static constexpr std::size_t kMaxRequestBytes = 8192;
  // The game asks every 0.3 s: 5 s keeps its connection through any stall of its frames
  // short of a hang, while an idle one holds a slot only briefly (and goes first when full).
  static constexpr double kIdleSeconds = 5;
  static constexpr std::size_t kMaxConnections = 1024;
  // Requests served on one connection before the others get their turn.
  static constexpr std::size_t kRequestsATurn = 16;
  // Out of files with no connection to close: accepting waits this long, or until one closes.
  static constexpr double kAcceptRetrySeconds = 0.1;

  using Page = std::function<std::string()>;

  ClockServer();
  ~ClockServer();
  ClockServer(const ClockServer&) = delete;
  ClockServer& operator=(const ClockServer&) = delete;

  // HTTPS with this certificate chain and key; false (with a reason) when they do not load.
  bool UseTls(const std::string& certFile, const std::string& keyFile, std::string& error);
  void Route(const std::string& path, Page page) { pages_[path] = std::move(page); }
  // Port 0 picks a free one; the bound port, or -1.
  int Bind(const std::string& host, int port);
  // Serves until `stopFd` becomes readable (a signalfd or a pipe); false on a fatal error.
  bool Run(int stopFd);

  // How long a kept connection may wait for its next request.
  void SetIdleSeconds(double seconds) { idleSeconds_ = seconds; }
  // For tests, from any thread: the connections accepted so far and those open now.
  std::size_t accepted() const { return accepted_; }
  std::size_t openConnections() const { return open_; }

 private:
  struct Connection;
  using Connections = std::map<int, std::unique_ptr<Connection>>;
  void Accept();
  // The connection to close to make room: a kept idle one (the longest idle), else the one
  // waiting longest for its request, else (with `evenReplying`) the oldest; or end().
  Connections::iterator FirstToClose(bool evenReplying);
  // Closes FirstToClose(false); false when there is none.
  bool CloseOldestIdle();
  // Advances one connection; false when it is done and must be closed.
  bool Step(Connection& c);
  // The reply to one whole request, and whether the connection stays open after it.
  std::string Answer(std::string_view request, bool& keep) const;

  int listenFd_ = -1;
  bool acceptPaused_ = false;
  double acceptRetryAt_ = 0;
  SSL_CTX* tls_ = nullptr;
  std::map<std::string, Page> pages_;
  Connections connections_;
  double idleSeconds_ = kIdleSeconds;
  std::atomic<std::size_t> accepted_{0}, open_{0};
};

}  // namespace clockd
