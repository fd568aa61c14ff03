#include "frontend/SdlAudio.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <string>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace frontend {

namespace {

constexpr int kChannels = 32;

bool OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
  engine::Log::Warning(std::string("no sound device (") + Mix_GetError() + "), trying the dummy driver");
  // With no sound card the ALSA driver fails; the dummy driver keeps the mixer's timing.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
  engine::Log::Warning(std::string("sound off: ") + Mix_GetError());
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open() {
  if (!OpenDevice()) return nullptr;
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  Mix_AllocateChannels(kChannels);
  return std::unique_ptr<SdlAudio>(new SdlAudio(rate, format, channels));
}

std::unique_ptr<engine::AudioBackend> OpenAudio() {
  if (auto a = SdlAudio::Open()) return a;
  return std::make_unique<engine::SilentAudio>();
}

SdlAudio::SdlAudio(int rate, Uint16 format, int channels) : rate_(rate), format_(format), deviceChannels_(channels) {}

SdlAudio::~SdlAudio() {
  Mix_HaltChannel(-1);
  for (auto& [_, c] : chunks_) Mix_FreeChunk(c.chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::Chunk(const engine::AudioClip& clip) {
  auto it = chunks_.find(&clip);
  if (it != chunks_.end()) return it->second.chunk;
  Converted c;
  if (!clip.samples.empty() && clip.sampleRate > 0) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.sampleRate, format_, Uint8(deviceChannels_), rate_) >= 0) {
      const int len = int(clip.samples.size() * sizeof(std::int16_t));
      c.bytes.resize(std::size_t(len) * std::size_t(std::max(1, cvt.len_mult)));
      std::memcpy(c.bytes.data(), clip.samples.data(), std::size_t(len));
      cvt.buf = c.bytes.data();
      cvt.len = len;
      if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
        c.bytes.resize(std::size_t(cvt.needed ? cvt.len_cvt : len));
        c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), Uint32(c.bytes.size()));
      }
    }
    if (!c.chunk) engine::Log::Warning("cannot convert the clip " + clip.path + ": " + SDL_GetError());
  }
  return chunks_.emplace(&clip, std::move(c)).first->second.chunk;
}

int SdlAudio::FreeChannel() {
  for (int ch = 0; ch < kChannels; ++ch) {
    if (Mix_Playing(ch)) continue;
    bool owned = false;
    for (auto& [_, c] : loops_) owned |= c == ch;
    if (!owned) return ch;
  }
  return -1;
}

void SdlAudio::Start(engine::AudioSource& src, const engine::AudioClip& clip, int loops, bool oneShot) {
  Mix_Chunk* chunk = Chunk(clip);
  if (!chunk) return;
  const int ch = FreeChannel();
  if (ch < 0) return;  // every channel busy: this sound is dropped
  // The volume goes on before the sound starts, so a muted source never blips.
  Mix_Volume(ch, src.mute() ? 0 : MIX_MAX_VOLUME);
  if (Mix_PlayChannel(ch, chunk, loops) < 0) return;
  for (auto& [_, set] : oneShots_) set.erase(ch);  // the channel is this source's now
  if (oneShot)
    oneShots_[&src].insert(ch);
  else
    loops_[&src] = ch;
}

void SdlAudio::Play(engine::AudioSource& src) {
  Stop(src);  // playing again starts over
  if (src.clip) Start(src, *src.clip, src.loop ? -1 : 0, false);
}

void SdlAudio::Stop(engine::AudioSource& src) {
  auto it = loops_.find(&src);
  if (it == loops_.end()) return;
  Mix_HaltChannel(it->second);
  loops_.erase(it);
}

void SdlAudio::PlayOneShot(engine::AudioSource& src, const engine::AudioClip& clip) {
  // Forget channels whose one-shot has ended, so the set stays small.
  auto& set = oneShots_[&src];
  std::erase_if(set, [](int ch) { return !Mix_Playing(ch); });
  Start(src, clip, 0, true);
}

void SdlAudio::MuteChanged(engine::AudioSource& src) {
  const int vol = src.mute() ? 0 : MIX_MAX_VOLUME;
  if (auto it = loops_.find(&src); it != loops_.end()) Mix_Volume(it->second, vol);
  if (auto it = oneShots_.find(&src); it != oneShots_.end())
    for (int ch : it->second)
      if (Mix_Playing(ch)) Mix_Volume(ch, vol);
}

void SdlAudio::Forget(engine::AudioSource& src) {
  Stop(src);
  if (auto it = oneShots_.find(&src); it != oneShots_.end()) {
    for (int ch : it->second)
      if (Mix_Playing(ch)) Mix_HaltChannel(ch);
    oneShots_.erase(it);
  }
}

int SdlAudio::ChannelOf(const engine::AudioSource& src) const {
  auto it = loops_.find(&src);
  return it == loops_.end() ? -1 : it->second;
}

}  // namespace frontend
