/*
 * Loads a library at run time and looks up calls in it, keeping the first failure as text.
 */
#include "engine/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(const char* file, const char* what) : what_(what) {
  // RTLD_NOW makes an unresolved symbol fail here, not at a later call.
  handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) error_ = "no " + what_ + ": " + dlerror();
}

void* SharedLibrary::Find(const char* name) {
  if (!handle_) return nullptr;
  void* fn = dlsym(handle_, name);
  if (!fn && error_.empty()) error_ = "the " + what_ + " has no " + name;
  return fn;
}

}  // namespace engine
