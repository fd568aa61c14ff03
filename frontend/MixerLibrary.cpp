#include "frontend/MixerLibrary.h"

#include <cstdlib>

#include "engine/SharedLibrary.h"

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
    engine::SharedLibrary lib("libSDL2_mixer-2.0.so.0", "sound library");
    MixerLibrary& m = l.library;
#define FT_MIXER_BIND(name) lib.Bind(m.name, "Mix_" #name);
    FT_MIXER_CALLS(FT_MIXER_BIND)
#undef FT_MIXER_BIND
    l.ok = lib.ok();
    l.error = lib.error();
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
