/*
 * Opens a path read-only and hands back a move-only owner of the descriptor, or an object without
 * one that carries the reason. Open sets either fd_ and size_ or problem_, and ReadAll needs ok()
 * first because it reads fd_ unchecked. NotRegular applies the same type test to a path without
 * opening it.
 */
#include "app/InputFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

InputFile InputFile::Open(const std::string& path) {
  InputFile f;
  // O_NONBLOCK: opening a FIFO that no one writes would otherwise wait for ever. The type
  // is checked on the descriptor itself, so a file swapped in after a check cannot slip by.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    f.error_ = errno;
    f.problem_ = std::strerror(f.error_);
    return f;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Copied before close, which may overwrite errno.
    f.error_ = errno;
    f.problem_ = std::strerror(f.error_);
    ::close(fd);
    return f;
  }
  // error_ stays 0 here, so Settings::Load, which takes only ENOENT as a missing file, reports a
  // folder instead of using the defaults.
  if (!S_ISREG(st.st_mode)) {
    f.problem_ = fmt::format("it is {}", KindOf(st.st_mode));
    ::close(fd);
    return f;
  }
  // Reads of a regular file never wait; the flag is dropped so that they behave plainly.
  if (int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  f.fd_ = fd;
  f.size_ = st.st_size;
  return f;
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      size_(other.size_),
      problem_(std::move(other.problem_)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  // Without this test a self-move would close the descriptor it is about to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    size_ = other.size_;
    problem_ = std::move(other.problem_);
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::ReadAll(std::size_t limit, std::string& out) {
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = errno;
      problem_ = std::strerror(error_);
      return false;
    }
    if (n == 0) return true;
    // Checked before the append, so `out` never exceeds the limit: with a limit of 10 and 8 bytes
    // held, a chunk of 3 fails and the 8 stay.
    if (out.size() + static_cast<std::size_t>(n) > limit) {
      problem_ = fmt::format("it is larger than {} bytes", limit);
      return false;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
}

std::string InputFile::NotRegular(const std::string& path) {
  struct stat st {};
  // Any failure of stat gives the empty answer too, so empty does not prove that the file can be
  // opened.
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  return fmt::format("it is {}", KindOf(st.st_mode));
}

const char* InputFile::KindOf(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}
