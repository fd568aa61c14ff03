#include "frontend/MixerLibrary.h"

#include <dlfcn.h>

#include <cstdlib>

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
    bind(m.OpenAudio, "Mix_OpenAudio");
    bind(m.CloseAudio, "Mix_CloseAudio");
    bind(m.QuerySpec, "Mix_QuerySpec");
    bind(m.AllocateChannels, "Mix_AllocateChannels");
    bind(m.SetPostMix, "Mix_SetPostMix");
    bind(m.Pause, "Mix_Pause");
    bind(m.Resume, "Mix_Resume");
    bind(m.Volume, "Mix_Volume");
    bind(m.HaltChannel, "Mix_HaltChannel");
    bind(m.FreeChunk, "Mix_FreeChunk");
    bind(m.QuickLoad_RAW, "Mix_QuickLoad_RAW");
    bind(m.PlayChannelTimed, "Mix_PlayChannelTimed");
    bind(m.Playing, "Mix_Playing");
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
