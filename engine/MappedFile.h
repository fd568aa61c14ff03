#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Opens `path` to read it whole when it is a regular file of 1 to `maxBytes` bytes: its
// descriptor, with its length in `size`; else -1 with the reason in `problem`, or with no
// problem when there is no such file.
int OpenWholeFile(const std::string& path, std::size_t maxBytes, std::size_t& size, std::string& problem);

// A file mapped read-only into memory. Its pages are the system's file cache: they cost
// this process nothing until read, and Release hands read ones back, to be read from
// the file again at their next use. A file cut shorter under the mapping cannot crash
// the process: a page past the file's new end reads as zeros.
class MappedFile {
 public:
  // The whole file at `path`, at most `maxBytes` long. Null with the reason in
  // `problem`, or null and no problem when there is no such file.
  static std::shared_ptr<const MappedFile> Open(const std::string& path, std::size_t maxBytes, std::string& problem);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view bytes() const { return {data_, size_}; }
  // The pages holding [p, p + n) leave memory, and with them the file's pages around them
  // that the system brings in with each page read; what they hold stays readable.
  void Release(const void* p, std::size_t n) const;
  void ReleaseAll() const { Release(data_, size_); }

 private:
  MappedFile(const char* data, std::size_t size) : data_(data), size_(size) {}
  const char* data_;
  std::size_t size_;
};

}  // namespace engine
