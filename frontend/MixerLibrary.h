#pragma once

#include <SDL2/SDL_mixer.h>

#include <string>

namespace frontend {

// The calls of SDL_mixer that the sound backend makes, loaded when the sound device is
// first opened: the mixer and the codecs it brings are many libraries, and loading them
// at the program's start would hold back the first frame, which comes before the sound.
struct MixerLibrary {
  decltype(&Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&Mix_SetPostMix) SetPostMix = nullptr;
  decltype(&Mix_Pause) Pause = nullptr;
  decltype(&Mix_Resume) Resume = nullptr;
  decltype(&Mix_Volume) Volume = nullptr;
  decltype(&Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
  decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
  decltype(&Mix_Playing) Playing = nullptr;

  // Loads the library once for the process (any thread); nullptr, with the reason in
  // `error`, when it or one of its calls is missing.
  static const MixerLibrary* Load(std::string& error);
  // The library once Load has succeeded; every caller that holds an open device has.
  static const MixerLibrary& Loaded();
};

}  // namespace frontend
