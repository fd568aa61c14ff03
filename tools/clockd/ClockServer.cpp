#include "tools/clockd/ClockServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <vector>

namespace clockd {

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool NonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL, 0);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 431:
      return "Request Header Fields Too Large";
  }
  return "Error";
}

// After a TLS call that moved nothing: true when the connection only waits for its socket
// (`wants` then says for what), false when the connection failed.
bool TlsWaits(SSL* ssl, int rc, short& wants) {
  const int e = SSL_get_error(ssl, rc);
  if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
    wants = e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
    return true;
  }
  ERR_clear_error();
  return false;
}

std::string Reply(int status, const std::string& body, bool withBody, bool keep, double idleSeconds) {
  const std::string connection =
      keep ? fmt::format("Connection: keep-alive\r\nKeep-Alive: timeout={}", static_cast<int>(idleSeconds))
           : std::string("Connection: close");
  return fmt::format("HTTP/1.1 {} {}\r\nContent-Type: text/plain\r\nContent-Length: {}\r\n{}\r\n\r\n{}", status,
                     Reason(status), body.size(), connection, withBody ? body : std::string());
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whether the connection may stay open after the reply to this request: HTTP/1.1 unless it
// asks to close, HTTP/1.0 only where it asks to stay. A request with a body (which these
// pages never take) closes too: where its body ends is not worth trusting.
bool KeepsConnection(std::string_view version, std::string_view headers) {
  bool close = false, keepAlive = false, body = false;
  while (!headers.empty()) {
    const std::size_t end = headers.find("\r\n");
    const std::string_view line = headers.substr(0, end);
    headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = Trim(line.substr(0, colon));
    std::string_view value = Trim(line.substr(colon + 1));
    if (SameLetters(name, "connection")) {
      while (!value.empty()) {
        const std::size_t comma = value.find(',');
        const std::string_view token = Trim(value.substr(0, comma));
        close = close || SameLetters(token, "close");
        keepAlive = keepAlive || SameLetters(token, "keep-alive");
        value.remove_prefix(comma == std::string_view::npos ? value.size() : comma + 1);
      }
    } else if (SameLetters(name, "content-length")) {
      body = body || value != "0";
    } else if (SameLetters(name, "transfer-encoding")) {
      body = true;
    }
  }
  if (close || body) return false;
  return version == "HTTP/1.1" || (version == "HTTP/1.0" && keepAlive);
}

}  // namespace

struct ClockServer::Connection {
  int fd = -1;
  SSL* ssl = nullptr;
  bool handshaken = false;
  std::string in, out;
  std::size_t sent = 0;
  double readDeadline = 0, writeDeadline = 0;
  short wants = POLLIN;
  bool idle = false;        // kept after a reply, with no byte of its next request yet
  bool closeAfter = false;  // the reply on its way is the last
  bool more = false;        // its turn ended with requests in hand: served again at once
  ~Connection() {
    if (ssl) SSL_free(ssl);
    if (fd >= 0) ::close(fd);
  }
};

ClockServer::ClockServer() = default;

ClockServer::~ClockServer() {
  connections_.clear();
  if (listenFd_ >= 0) ::close(listenFd_);
  if (tls_) SSL_CTX_free(tls_);
}

bool ClockServer::UseTls(const std::string& certFile, const std::string& keyFile, std::string& error) {
  tls_ = SSL_CTX_new(TLS_server_method());
  if (!tls_ || SSL_CTX_use_certificate_chain_file(tls_, certFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(tls_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(tls_) != 1) {
    char buf[256];
    ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
    error = buf;
    return false;
  }
  SSL_CTX_set_min_proto_version(tls_, TLS1_2_VERSION);
  return true;
}

int ClockServer::Bind(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int bound = -1;
  for (addrinfo* a = found; a && bound < 0; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The queue holds as many connections as the system allows: a burst of clients then
    // waits there for its turn, not a second for its connection to be tried again.
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0 && NonBlocking(fd)) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
      bound = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                                               : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
      listenFd_ = fd;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  return bound;
}

ClockServer::Connections::iterator ClockServer::FirstToClose(bool evenReplying) {
  const auto none = connections_.end();
  auto kept = none, waiting = none, any = none;
  auto older = [none](Connections::iterator& best, Connections::iterator it) {
    if (best == none || it->second->readDeadline < best->second->readDeadline) best = it;
  };
  for (auto it = connections_.begin(); it != none; ++it) {
    const Connection& c = *it->second;
    if (c.idle) older(kept, it);
    if (c.out.empty()) older(waiting, it);
    older(any, it);
  }
  if (kept != none) return kept;
  if (waiting != none) return waiting;
  return evenReplying ? any : none;
}

bool ClockServer::CloseOldestIdle() {
  auto victim = FirstToClose(false);
  if (victim == connections_.end()) return false;
  connections_.erase(victim);
  return true;
}

void ClockServer::Accept() {
  for (;;) {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Out of files, the waiting connection stays queued and the listening socket stays
      // readable: polling it again at once would spin. The connection that has waited
      // longest for its request makes room; with none, accepting waits for one to close.
      if (errno == EMFILE && CloseOldestIdle()) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        acceptPaused_ = true;
        acceptRetryAt_ = Now() + kAcceptRetrySeconds;
      }
      return;
    }
    // Full: a kept idle connection goes first, then the oldest-deadline one, the likeliest
    // to be stuck.
    if (connections_.size() >= kMaxConnections) connections_.erase(FirstToClose(true));
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->readDeadline = Now() + kRequestSeconds;
    if (tls_) {
      c->ssl = SSL_new(tls_);
      if (!c->ssl) continue;  // the connection closes with c
      SSL_set_fd(c->ssl, fd);
    }
    connections_[fd] = std::move(c);
    ++accepted_;
  }
}

std::string ClockServer::Answer(std::string_view request, bool& keep) const {
  const std::size_t lineEnd = request.find("\r\n");
  const std::string_view line = request.substr(0, lineEnd);
  const std::size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
  keep = false;
  // A request the server cannot read leaves the stream in doubt: the reply is the last.
  if (sp1 == std::string_view::npos || sp2 == sp1 || line.compare(sp2 + 1, 5, "HTTP/") != 0)
    return Reply(400, "", true, false, idleSeconds_);
  const std::string_view method = line.substr(0, sp1);
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  target = target.substr(0, target.find('?'));
  const bool head = method == "HEAD";
  if (method != "GET" && !head) return Reply(405, "", true, false, idleSeconds_);
  keep = KeepsConnection(line.substr(sp2 + 1), request.substr(lineEnd + 2));
  auto page = pages_.find(std::string(target));
  if (page == pages_.end()) return Reply(404, "", !head, keep, idleSeconds_);
  return Reply(200, page->second(), !head, keep, idleSeconds_);
}

bool ClockServer::Step(Connection& c) {
  if (c.ssl && !c.handshaken) {
    int rc = SSL_accept(c.ssl);
    if (rc != 1) return TlsWaits(c.ssl, rc, c.wants);
    c.handshaken = true;
  }
  for (std::size_t served = 0;; ++served) {
    if (served == kRequestsATurn) {
      // A peer with many requests waiting lets the others have their turn first.
      c.more = true;
      return true;
    }
    // Reads until a whole request is in hand; bytes that came with it stay for the next.
    std::size_t end;
    while (c.out.empty()) {
      if ((end = c.in.find("\r\n\r\n")) != std::string::npos) {
        bool keep = false;
        c.out = Answer(std::string_view(c.in).substr(0, end + 4), keep);
        c.closeAfter = !keep;
        c.in.erase(0, end + 4);
      } else if (c.in.size() > kMaxRequestBytes) {
        c.out = Reply(431, "", true, false, idleSeconds_);
        c.closeAfter = true;
      } else {
        char buf[2048];
        int n;
        if (c.ssl) {
          n = SSL_read(c.ssl, buf, sizeof buf);
          if (n <= 0) return TlsWaits(c.ssl, n, c.wants);
        } else {
          n = static_cast<int>(::recv(c.fd, buf, sizeof buf, 0));
          if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            c.wants = POLLIN;
            return true;
          }
          if (n <= 0) return false;
        }
        if (c.idle) {
          // The next request has begun: it has the time of a request from here.
          c.idle = false;
          c.readDeadline = Now() + kRequestSeconds;
        }
        c.in.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      c.sent = 0;
      c.writeDeadline = Now() + kRequestSeconds;
    }
    while (c.sent < c.out.size()) {
      const char* p = c.out.data() + c.sent;
      int left = static_cast<int>(c.out.size() - c.sent);
      int n;
      if (c.ssl) {
        n = SSL_write(c.ssl, p, left);
        if (n <= 0) return TlsWaits(c.ssl, n, c.wants);
      } else {
        n = static_cast<int>(::send(c.fd, p, static_cast<std::size_t>(left), MSG_NOSIGNAL));
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
          c.wants = POLLOUT;
          return true;
        }
        if (n <= 0) return false;
      }
      c.sent += static_cast<std::size_t>(n);
    }
    if (c.closeAfter) {
      if (c.ssl) SSL_shutdown(c.ssl);
      ::shutdown(c.fd, SHUT_WR);
      return false;
    }
    // Kept: the next request may already be here, or has the idle time to begin.
    c.out.clear();
    c.sent = 0;
    c.idle = c.in.empty();
    c.readDeadline = Now() + (c.idle ? idleSeconds_ : kRequestSeconds);
  }
}

bool ClockServer::Run(int stopFd) {
  if (listenFd_ < 0) return false;
  std::vector<pollfd> fds;
  std::vector<int> order;
  for (;;) {
    fds.clear();
    order.clear();
    fds.push_back({stopFd, POLLIN, 0});
    double now = Now(), next = now + 1;
    bool more = false;
    if (acceptPaused_ && acceptRetryAt_ <= now) acceptPaused_ = false;
    if (acceptPaused_) next = std::min(next, acceptRetryAt_);
    // While paused the slot stays, with a negative fd that poll skips.
    fds.push_back({acceptPaused_ ? -1 : listenFd_, POLLIN, 0});
    for (auto it = connections_.begin(); it != connections_.end();) {
      Connection& c = *it->second;
      double deadline = c.out.empty() ? c.readDeadline : c.writeDeadline;
      if (deadline <= now) {
        it = connections_.erase(it);  // too slow: its time is up
        acceptPaused_ = false;
        continue;
      }
      next = std::min(next, deadline);
      more = more || c.more;
      fds.push_back({c.fd, c.wants, 0});
      order.push_back(c.fd);
      ++it;
    }
    open_ = connections_.size();
    const int timeout = more ? 0 : static_cast<int>((next - now) * 1000) + 1;
    int rc = ::poll(fds.data(), fds.size(), timeout);
    if (rc < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fds[0].revents) return true;
    if (fds[1].revents & POLLIN) Accept();
    for (std::size_t i = 0; i < order.size(); ++i) {
      auto it = connections_.find(order[i]);
      if (it == connections_.end() || (!fds[i + 2].revents && !it->second->more)) continue;
      it->second->more = false;
      if (!Step(*it->second)) {
        connections_.erase(it);
        acceptPaused_ = false;  // a file is free again
      }
    }
  }
}

}  // namespace clockd
