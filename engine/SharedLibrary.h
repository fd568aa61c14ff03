#pragma once

#include <string>
#include <type_traits>

namespace engine {

// A shared library opened by its file name (the system's search path finds it) and its
// calls bound by name: how the program reaches libraries that it loads only when they are
// needed. `what` names the library in the errors, as "sound library" or "web library".
class SharedLibrary {
 public:
  SharedLibrary(const char* file, const char* what);
  // Never closed: the calls bound stay valid for the life of the process.
  ~SharedLibrary() = default;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Binds `fn` to the call `name`; the first call missing becomes the error.
  template <class Fn>
  void Bind(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(Find(name));
  }
  // Opened with every call bound; otherwise `error` says what is missing.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void* Find(const char* name);
  void* handle_ = nullptr;
  std::string what_;
  std::string error_;
};

}  // namespace engine
