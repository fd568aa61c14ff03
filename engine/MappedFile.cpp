#include "engine/MappedFile.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

// A read of a mapped page that lies past the end of a file cut shorter since it was
// mapped raises SIGBUS. The guard gives such a page zeros in its place and lets the read
// go on; a SIGBUS anywhere else goes to whoever handled it before.
constexpr int kGuarded = 64;
std::atomic<std::uintptr_t> guardedFrom[kGuarded];
std::atomic<std::uintptr_t> guardedTo[kGuarded];
struct sigaction previous {};
std::once_flag guardInstalled;

std::uintptr_t PageSize() {
  static const std::uintptr_t size = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  return size;
}

void OnBusError(int sig, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (int i = 0; i < kGuarded; ++i) {
    const std::uintptr_t from = guardedFrom[i].load(std::memory_order_acquire);
    if (from == 0 || at < from || at >= guardedTo[i].load(std::memory_order_acquire)) continue;
    const std::uintptr_t page = at & ~(PageSize() - 1);
    if (::mmap(reinterpret_cast<void*>(page), PageSize(), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED)
      return;
  }
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) return previous.sa_sigaction(sig, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    return previous.sa_handler(sig);
  }
  // No handler before ours: the fault happens again, and kills, as it would have.
  ::signal(sig, SIG_DFL);
}

// The table is written under a lock and read by the handler without one: a range's end
// is in place before its start makes it live, and its start is cleared before it is
// unmapped.
std::mutex guarding;

bool Guard(const char* data, std::size_t size) {
  std::call_once(guardInstalled, [] {
    struct sigaction action {};
    action.sa_sigaction = &OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previous);
  });
  std::lock_guard lock(guarding);
  for (int i = 0; i < kGuarded; ++i) {
    if (guardedFrom[i].load(std::memory_order_relaxed) != 0) continue;
    guardedTo[i].store(reinterpret_cast<std::uintptr_t>(data) + size, std::memory_order_release);
    guardedFrom[i].store(reinterpret_cast<std::uintptr_t>(data), std::memory_order_release);
    return true;
  }
  return false;
}

void Unguard(const char* data) {
  std::lock_guard lock(guarding);
  for (int i = 0; i < kGuarded; ++i)
    if (guardedFrom[i].load(std::memory_order_relaxed) == reinterpret_cast<std::uintptr_t>(data))
      guardedFrom[i].store(0, std::memory_order_release);
}

}  // namespace

int OpenWholeFile(const std::string& path, std::size_t maxBytes, std::size_t& size, std::string& problem) {
  problem.clear();
  size = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno != ENOENT) problem = fmt::format("cannot be read ({})", std::strerror(errno));
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    problem = "not a regular file";
  else if (st.st_size == 0)
    problem = "empty";
  else if (std::size_t(st.st_size) > maxBytes)
    problem = fmt::format("{} bytes long, more than a cache of ours holds", st.st_size);
  if (!problem.empty()) {
    ::close(fd);
    return -1;
  }
  size = std::size_t(st.st_size);
  return fd;
}

std::shared_ptr<const MappedFile> MappedFile::Open(const std::string& path, std::size_t maxBytes,
                                                   std::string& problem) {
  std::size_t size = 0;
  const int fd = OpenWholeFile(path, maxBytes, size, problem);
  if (fd < 0) return nullptr;
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) problem = fmt::format("cannot be mapped ({})", std::strerror(errno));
  ::close(fd);  // the mapping keeps the file
  if (data == MAP_FAILED) return nullptr;
  if (!Guard(static_cast<const char*>(data), size)) {
    ::munmap(data, size);
    problem = "cannot be mapped (too many files mapped at once)";
    return nullptr;
  }
  return std::shared_ptr<const MappedFile>(new MappedFile(static_cast<const char*>(data), size));
}

MappedFile::~MappedFile() {
  Unguard(data_);
  ::munmap(const_cast<char*>(data_), size_);
}

void MappedFile::Release(const void* p, std::size_t n) const {
  // A read of one page maps the file's cached pages in the aligned block around it too
  // (64 KiB by default): the whole blocks go, as far as they lie in the file. Pages of
  // other pictures among them are read again when next needed.
  constexpr std::uintptr_t kBlock = 64u << 10;
  const auto begin = reinterpret_cast<std::uintptr_t>(data_), end = begin + size_;
  const auto from = std::max(begin, reinterpret_cast<std::uintptr_t>(p) & ~(kBlock - 1));
  const auto to = std::min(end, (reinterpret_cast<std::uintptr_t>(p) + n + kBlock - 1) & ~(kBlock - 1));
  if (n > 0 && to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace engine
