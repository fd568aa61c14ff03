#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace clockd {

// A small HTTP/1.1 (or HTTPS) server for GET and HEAD of a few fixed pages, one request per
// connection. Every connection is served by one poll loop, so a client that sends slowly
// only holds its own connection: each has kRequestSeconds from its accept to send its whole
// request and kRequestSeconds more to take the reply, then it is closed.
class ClockServer {
 public:
  static constexpr double kRequestSeconds = 3;
  static constexpr std::size_t kMaxRequestBytes = 8192;
  static constexpr std::size_t kMaxConnections = 1024;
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

 private:
  struct Connection;
  void Accept();
  // Closes the connection still waiting for its request the longest; false when none is.
  bool CloseOldestIdle();
  // Advances one connection; false when it is done and must be closed.
  bool Step(Connection& c);
  std::string Answer(const std::string& request) const;

  int listenFd_ = -1;
  bool acceptPaused_ = false;
  double acceptRetryAt_ = 0;
  SSL_CTX* tls_ = nullptr;
  std::map<std::string, Page> pages_;
  std::map<int, std::unique_ptr<Connection>> connections_;
};

}  // namespace clockd
