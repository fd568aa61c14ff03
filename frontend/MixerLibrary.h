#pragma once

#include <SDL2/SDL_mixer.h>

#include <string>

namespace frontend {

// The mixer's calls that the backend makes, each named without its "Mix_".
// clang-format off
#define FT_MIXER_CALLS(X)                                                            \
  X(OpenAudio) X(CloseAudio) X(QuerySpec) X(AllocateChannels) X(SetPostMix)         \
  X(Pause) X(Resume) X(Volume) X(HaltChannel) X(FreeChunk) X(QuickLoad_RAW)          \
  X(PlayChannelTimed) X(Playing) X(RegisterEffect) X(UnregisterAllEffects)
// clang-format on

// The calls of SDL_mixer that the sound backend makes, loaded when the sound device is
// first opened: the mixer and the codecs it brings are many libraries, and loading them
// at the program's start would hold back the first frame, which comes before the sound.
struct MixerLibrary {
#define FT_MIXER_FIELD(name) decltype(&Mix_##name) name = nullptr;
  FT_MIXER_CALLS(FT_MIXER_FIELD)
#undef FT_MIXER_FIELD

  // Loads the library once for the process (any thread); nullptr, with the reason in
  // `error`, when it or one of its calls is missing.
  static const MixerLibrary* Load(std::string& error);
  // The library once Load has succeeded; every caller that holds an open device has.
  static const MixerLibrary& Loaded();
};

}  // namespace frontend
