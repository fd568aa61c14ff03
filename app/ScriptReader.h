#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// Reads a driver script one line at a time, from a descriptor (a file, a pipe, a terminal)
// or from a stream (tests). No line is kept longer than kMaxLine bytes: the rest of a longer
// line is read and dropped up to its newline, so no input can grow the memory.
class ScriptReader {
 public:
  static constexpr std::size_t kMaxLine = 4096;

  enum class Result {
    Line,     // `line` holds the next line, without its newline
    TooLong,  // the next line was longer than kMaxLine; it was skipped
    End,      // the input ended, or a quit signal interrupted the wait for it
    Failed,   // a read failed: failure() says why
  };

  // Reads `fd` (not closed here); `name` is what messages call it.
  ScriptReader(int fd, std::string name);
  explicit ScriptReader(std::istream& in, std::string name = "the script");

  // Runs before a read that would wait for more input, so what is pending can be done first.
  void OnWait(std::function<void()> hook) { onWait_ = std::move(hook); }

  Result Next(std::string& line);
  const std::string& name() const { return name_; }
  const std::string& failure() const { return failure_; }

 private:
  // Refills the buffer; false at the end of the input or on a failure.
  bool Fill();

  int fd_ = -1;
  std::istream* in_ = nullptr;
  std::string name_;
  std::function<void()> onWait_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  std::string failure_;
};
