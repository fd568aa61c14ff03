#include "app/ScriptReader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>

#include "engine/QuitSignals.h"

namespace {
constexpr std::size_t kBufferSize = 65536;
}

ScriptReader::ScriptReader(int fd, std::string name) : fd_(fd), name_(std::move(name)), buffer_(kBufferSize) {}

ScriptReader::ScriptReader(std::istream& in, std::string name)
    : in_(&in), name_(std::move(name)), buffer_(kBufferSize) {}

bool ScriptReader::Fill() {
  begin_ = end_ = 0;
  if (ended_ || failed_) return false;
  if (in_) {
    std::streambuf* buf = in_->rdbuf();
    std::streamsize avail = buf->in_avail();
    if (avail <= 0) {
      // Nothing buffered: one character, which may wait; then whatever came with it.
      if (onWait_) onWait_();
      const auto c = buf->sbumpc();
      if (std::char_traits<char>::eq_int_type(c, std::char_traits<char>::eof())) {
        ended_ = true;
        return false;
      }
      buffer_[end_++] = std::char_traits<char>::to_char_type(c);
      avail = buf->in_avail();
    }
    if (avail > 0) {
      const auto room = static_cast<std::streamsize>(buffer_.size() - end_);
      end_ += static_cast<std::size_t>(buf->sgetn(buffer_.data() + end_, std::min(avail, room)));
    }
    return true;
  }
  bool waited = false;
  for (;;) {
    if (engine::QuitSignalled()) {
      ended_ = true;
      return false;
    }
    if (!waited) {
      // Only a read that would wait lets the hook run: a file or a full pipe reads on.
      pollfd p{fd_, POLLIN, 0};
      if (onWait_ && ::poll(&p, 1, 0) == 0) onWait_();
      waited = true;
    }
    ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      end_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      ended_ = true;
      return false;
    }
    if (errno == EINTR) continue;  // a quit signal is seen at the top of the loop
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A descriptor handed over in non-blocking mode: wait for it here instead.
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    failed_ = true;
    failure_ = std::strerror(errno);
    return false;
  }
}

ScriptReader::Result ScriptReader::Next(std::string& line) {
  line.clear();
  bool tooLong = false;
  for (;;) {
    if (begin_ == end_ && !Fill()) {
      if (failed_) return Result::Failed;
      // The last line may lack its newline.
      if (tooLong) return Result::TooLong;
      return line.empty() ? Result::End : Result::Line;
    }
    const char* from = buffer_.data() + begin_;
    const char* to = buffer_.data() + end_;
    const char* newline = std::find(from, to, '\n');
    if (!tooLong) {
      const std::size_t take = static_cast<std::size_t>(newline - from);
      if (line.size() + take > kMaxLine) {
        tooLong = true;
        line.clear();
      } else {
        line.append(from, take);
      }
    }
    begin_ = static_cast<std::size_t>(newline - buffer_.data());
    if (newline != to) {
      ++begin_;
      return tooLong ? Result::TooLong : Result::Line;
    }
  }
}
