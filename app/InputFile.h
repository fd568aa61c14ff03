#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// A file that the command line or the user's folders name, opened for reading only when it
// is a regular file: a FIFO, a device or a folder is refused before anything reads it (a
// FIFO without a writer would block the open, a device would never end).
class InputFile {
 public:
  // Opens `path` without blocking and checks what it is on the open descriptor.
  static InputFile Open(const std::string& path);
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Without ok(): the errno of the failed open (ENOENT for a missing file), 0 when the file
  // exists but is not a regular file.
  int error() const { return error_; }
  // Without ok(): why, for a message ("it is a FIFO", "No such file or directory").
  const std::string& problem() const { return problem_; }
  off_t size() const { return size_; }

  // Reads the rest of the file into `out`; false with problem() set when a read fails or the
  // file holds more than `limit` bytes (it may have grown since it was opened).
  bool ReadAll(std::size_t limit, std::string& out);

  // "it is a FIFO" when `path` names something other than a regular file (links followed);
  // empty for a regular file and for a path that does not exist.
  static std::string NotRegular(const std::string& path);
  // What a file of this mode is, for messages: "a folder", "a FIFO", "a character device"...
  static const char* KindOf(mode_t mode);

 private:
  InputFile() = default;

  int fd_ = -1;
  int error_ = 0;
  off_t size_ = 0;
  std::string problem_;
};
