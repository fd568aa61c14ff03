#include "frontend/MixerLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <type_traits>

namespace frontend {

namespace {

struct Loading {
  MixerLibrary library;
  bool ok = false;
  std::string error;
};

const Loading& Once() {
  // A static's initialisation runs once, and other threads wait for it.
  static const Loading loaded = [] {
    Loading l;
    void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      l.error = std::string("no sound library: ") + dlerror();
      return l;
    }
    bool all = true;
    auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn && all) {
        l.error = std::string("the sound library has no ") + name;
        all = false;
      }
    };
    MixerLibrary& m = l.library;
#define FT_MIXER_BIND(name) bind(m.name, "Mix_" #name);
    FT_MIXER_CALLS(FT_MIXER_BIND)
#undef FT_MIXER_BIND
    l.ok = all;
    return l;
  }();
  return loaded;
}

}  // namespace

const MixerLibrary* MixerLibrary::Load(std::string& error) {
  const Loading& l = Once();
  if (!l.ok) error = l.error;
  return l.ok ? &l.library : nullptr;
}

const MixerLibrary& MixerLibrary::Loaded() {
  const Loading& l = Once();
  // Only a backend with an open device calls this, and the device opened through Load.
  if (!l.ok) std::abort();
  return l.library;
}

}  // namespace frontend
