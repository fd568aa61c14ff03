#include "frontend/SdlAudio.h"

#include <SDL2/SDL.h>
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "frontend/MixerLibrary.h"

namespace frontend {

namespace {

constexpr int kChannels = 32;

// The mix is made in floats, which SDL does not clamp while adding channels up, so the
// limiter after it sees the true sum and nothing clips on the way. It is made at the rate
// and in the one channel the game's sounds are made in (mono, 22050 Hz): a higher rate or
// a second channel would only hold each sound resampled and doubled, and mix it so, for
// nothing more heard. The system's sound server (or SDL, where the device refuses the
// format) brings the mix to the card's own. A buffer is about 23 ms of sound.
constexpr int kDeviceRate = 22050;
constexpr int kDeviceChannels = 1;
constexpr int kDeviceBufferFrames = 512;

bool OpenMixer() {
  std::string error;
  const MixerLibrary* mix = MixerLibrary::Load(error);
  if (!mix) SDL_SetError("%s", error.c_str());
  return mix && mix->OpenAudio(kDeviceRate, AUDIO_F32SYS, kDeviceChannels, kDeviceBufferFrames) == 0;
}

// The mixer's calls, for a backend on an open device.
const MixerLibrary& Mix() {
  return MixerLibrary::Loaded();
}

}  // namespace

bool SdlAudio::OpenDevice(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && OpenMixer()) return true;
  error = Mix_GetError();  // SDL's error is the calling thread's
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

bool SdlAudio::OpenDummyDevice(const std::string& whyNotTheDevice) {
  engine::Log::Warning("no sound device (" + whyNotTheDevice + "), trying the dummy driver");
  // With no sound card the ALSA driver fails; the dummy driver keeps the mixer's timing.
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && OpenMixer()) return true;
  engine::Log::Warning(std::string("sound off: ") + Mix_GetError());
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

float SdlAudio::Limit(float v) {
  // Linear up to the knee, then a smooth bend that approaches but never reaches full scale.
  const float a = std::fabs(v);
  if (a <= kKnee) return v;
  const float over = (a - kKnee) / (kCeiling - kKnee);
  const float bent = kKnee + (kCeiling - kKnee) * (over / (1.0f + over));
  return v < 0 ? -bent : bent;
}

void SdlAudio::LimitMix(void*, Uint8* stream, int len) {
  // On the audio thread: plain arithmetic on the mixed floats only. The first pass asks
  // only whether any sample lies past the knee, on the samples' bits (a magnitude's bits
  // order as the magnitude does, and NaN's lie past every number's), in blocks of a fixed
  // length that the compiler turns into vector steps; the bend runs only over a buffer
  // that needs it.
  const std::size_t n = std::size_t(std::max(len, 0)) / sizeof(float);
  constexpr std::uint32_t kMagnitude = 0x7fffffffu;
  const std::uint32_t knee = std::bit_cast<std::uint32_t>(kKnee);
  constexpr std::size_t kBlock = 16;
  std::uint32_t past = 0;
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    std::uint32_t bits[kBlock];
    std::memcpy(bits, stream + i * sizeof(float), sizeof bits);
    for (std::size_t k = 0; k < kBlock; ++k) past |= std::uint32_t((bits[k] & kMagnitude) > knee);
  }
  for (; i < n; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, stream + i * sizeof(float), sizeof bits);
    past |= std::uint32_t((bits & kMagnitude) > knee);
  }
  if (past == 0) return;
  auto* f = reinterpret_cast<float*>(stream);
  for (i = 0; i < n; ++i) f[i] = Limit(f[i]);
}

std::unique_ptr<SdlAudio> SdlAudio::Open() {
  std::string error;
  if (!OpenDevice(error) && !OpenDummyDevice(error)) return nullptr;
  return FromOpenDevice();
}

std::unique_ptr<SdlAudio> SdlAudio::FromOpenDevice() {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix().QuerySpec(&rate, &format, &channels);
  Mix().AllocateChannels(kChannels);
  if (format == AUDIO_F32SYS) Mix().SetPostMix(&SdlAudio::LimitMix, nullptr);
  // Nothing is heard until the game's first frame has set every source's mute flag.
  Mix().Pause(-1);
  return std::unique_ptr<SdlAudio>(new SdlAudio(rate, format, channels));
}

void SdlAudio::Resume() {
  if (resumed_) return;
  resumed_ = true;
  for (const auto& [src, ch] : loops_) Mix().Volume(ch, VolumeFor(*src, false));
  for (const auto& [src, set] : oneShots_)
    for (int ch : set) Mix().Volume(ch, VolumeFor(*src, true));
  // (A paused channel is not mixed: its effect runs again only once resumed below.)
  for (Stream& stream : streams_) stream.held.store(false, std::memory_order_release);
  Mix().Resume(-1);
}

std::unique_ptr<engine::AudioBackend> OpenAudio() {
  if (auto a = SdlAudio::Open()) return a;
  return std::make_unique<engine::SilentAudio>();
}

SdlAudio::SdlAudio(int rate, Uint16 format, int channels)
    : rate_(rate), format_(format), deviceChannels_(channels), started_(kChannels, nullptr), streams_(kChannels) {}

SdlAudio::~SdlAudio() {
  Mix().HaltChannel(-1);
  for (auto& [clip, c] : chunks_) FreeConverted(*clip, c);
  Mix().CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::FreeConverted(const engine::AudioClip& clip, Converted& c) {
  if (c.chunk) Mix().FreeChunk(c.chunk);
  c.chunk = nullptr;
  if (c.silence) {
    munmap(c.silence, c.silenceBytes);
    c.silence = nullptr;
    // The pages of a mapped art file that the track was heard from go until played again.
    clip.samples.Release();
  }
}

bool SdlAudio::Streamable(const engine::AudioClip& clip) const {
  // Mono 16-bit samples become the device's mono floats at the same rate by a scaling
  // by 2^-15 alone, exact for every sample, as SDL's converter does it.
  return format_ == AUDIO_F32SYS && deviceChannels_ == 1 && clip.sampleRate == rate_ && !clip.samples.empty() &&
         clip.samples.size() <= (std::size_t(1) << 28);
}

void SdlAudio::StreamEffect(int, void* stream, int len, void* udata) {
  // On the audio thread, over the channel's copy of its chunk (silence): the clip's
  // samples from where the channel is, wrapping round as the looping chunk does.
  Stream& s = *static_cast<Stream*>(udata);
  // Held, the channel's copy stays silent and the sound keeps its place at its start.
  if (s.held.load(std::memory_order_acquire)) return;
  auto* out = static_cast<float*>(stream);
  std::size_t n = std::size_t(std::max(len, 0)) / sizeof(float);
  constexpr float kFrom16 = 1.0f / 32768.0f;
  while (n > 0 && s.count > 0) {
    const std::size_t run = std::min(n, s.count - s.at);
    const std::int16_t* in = s.samples + s.at;
    for (std::size_t i = 0; i < run; ++i) out[i] = float(in[i]) * kFrom16;
    out += run;
    n -= run;
    s.at += run;
    if (s.at == s.count) s.at = 0;
  }
}

Mix_Chunk* SdlAudio::Chunk(const engine::AudioClip& clip, bool track) {
  auto it = chunks_.find(&clip);
  if (it != chunks_.end()) return it->second.chunk;
  Converted c;
  if (track && Streamable(clip)) {
    // As long as the sound in the device's format, so that the mixer ends and loops the
    // channel where it would have; the effect puts the sound in.
    const std::size_t bytes = clip.samples.size() * sizeof(float);
    void* silence = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (silence != MAP_FAILED) {
      c.silence = silence;
      c.silenceBytes = bytes;
      c.chunk = Mix().QuickLoad_RAW(static_cast<Uint8*>(silence), Uint32(bytes));
      if (!c.chunk) {
        munmap(silence, bytes);
        c.silence = nullptr;
      }
    }
  }
  if (!c.chunk && !clip.samples.empty() && clip.sampleRate > 0) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.sampleRate, format_, Uint8(deviceChannels_), rate_) >= 0) {
      const int len = int(clip.samples.size() * sizeof(std::int16_t));
      c.bytes.resize(std::size_t(len) * std::size_t(std::max(1, cvt.len_mult)));
      std::memcpy(c.bytes.data(), clip.samples.data(), std::size_t(len));
      cvt.buf = c.bytes.data();
      cvt.len = len;
      if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
        // The conversion worked in room for len_mult times the input (16 times for the
        // music); the chunk keeps only the converted sound, megabytes less a track.
        c.bytes.resize(std::size_t(cvt.needed ? cvt.len_cvt : len));
        c.bytes.shrink_to_fit();
        c.chunk = Mix().QuickLoad_RAW(c.bytes.data(), Uint32(c.bytes.size()));
        // The sound is heard from the converted copy; a mapped art file's pages go.
        clip.samples.Release();
      }
    }
    if (!c.chunk) engine::Log::Warning("cannot convert the clip " + clip.path + ": " + SDL_GetError());
  }
  return chunks_.emplace(&clip, std::move(c)).first->second.chunk;
}

std::size_t SdlAudio::ConvertedBytes() const {
  std::size_t n = 0;
  for (const auto& [_, c] : chunks_) n += c.bytes.size();
  return n;
}

int SdlAudio::StreamedClips() const {
  int n = 0;
  for (const auto& [_, c] : chunks_) n += c.silence != nullptr;
  return n;
}

int SdlAudio::Volume(int channel) const {
  return Mix().Volume(channel, -1);
}

int SdlAudio::FreeChannel() {
  for (int ch = 0; ch < kChannels; ++ch) {
    if (Mix().Playing(ch)) continue;
    bool owned = false;
    for (auto& [_, c] : loops_) owned |= c == ch;
    if (!owned) return ch;
  }
  return -1;
}

void SdlAudio::Start(engine::AudioSource& src, const engine::AudioClip& clip, int loops, bool oneShot) {
  Mix_Chunk* chunk = Chunk(clip, !oneShot);
  if (!chunk) return;
  const int ch = FreeChannel();
  if (ch < 0) return;  // every channel busy: this sound is dropped
  const bool streamed = chunks_.find(&clip)->second.silence != nullptr;
  // The volume goes on before the sound starts, so a muted source never blips.
  // A channel started while the output is held waits with the others, and silent: the
  // mixer thread may mix a buffer between its start and its pause. Resume gives a
  // converted sound its volume. A streamed one has it from the start, for its held flag
  // keeps it silent: the mixer reads a channel's volume before its effect runs, so a
  // buffer mixed across Resume would else take the sound's first samples at no volume.
  Mix().Volume(ch, resumed_ || streamed ? VolumeFor(src, oneShot) : 0);
  // A streamed sound's effect goes on the free channel before it starts, so that it is
  // there from the first sample; the mixer takes it off when the channel ends or halts.
  if (streamed) {
    Mix().UnregisterAllEffects(ch);
    Stream& stream = streams_[std::size_t(ch)];
    stream.samples = clip.samples.data();
    stream.count = clip.samples.size();
    stream.at = 0;
    stream.held.store(!resumed_, std::memory_order_release);
    if (!Mix().RegisterEffect(ch, &SdlAudio::StreamEffect, nullptr, &streams_[std::size_t(ch)])) return;
  }
  if (Mix().PlayChannelTimed(ch, chunk, loops, -1) < 0) {
    if (streamed) Mix().UnregisterAllEffects(ch);
    return;
  }
  if (!resumed_) Mix().Pause(ch);
  for (auto& [_, set] : oneShots_) set.erase(ch);  // the channel is this source's now
  if (ch < kChannels) started_[std::size_t(ch)] = &clip;
  if (oneShot)
    oneShots_[&src].insert(ch);
  else
    loops_[&src] = ch;
}

void SdlAudio::Play(engine::AudioSource& src) {
  StopTrack(src, src.clip);  // playing again starts over, with the sound already converted
  if (src.clip) Start(src, *src.clip, src.loop ? -1 : 0, false);
}

void SdlAudio::Stop(engine::AudioSource& src) {
  StopTrack(src, nullptr);
}

void SdlAudio::StopTrack(engine::AudioSource& src, const engine::AudioClip* keep) {
  auto it = loops_.find(&src);
  if (it == loops_.end()) return;
  const int ch = it->second;
  Mix().HaltChannel(ch);
  loops_.erase(it);
  // A track is megabytes in the device's format and is converted again, from the clip,
  // when next played. Effects keep theirs: they are small and played again and again.
  if (ch < 0 || ch >= kChannels) return;
  const engine::AudioClip* clip = std::exchange(started_[std::size_t(ch)], nullptr);
  if (!clip || clip == keep) return;
  for (int other = 0; other < kChannels; ++other)
    if (started_[std::size_t(other)] == clip && Mix().Playing(other)) return;
  if (auto chunk = chunks_.find(clip); chunk != chunks_.end()) {
    FreeConverted(*clip, chunk->second);
    chunks_.erase(chunk);
  }
}

void SdlAudio::PlayOneShot(engine::AudioSource& src, const engine::AudioClip& clip) {
  // Forget channels whose one-shot has ended, so the set stays small.
  auto& set = oneShots_[&src];
  std::erase_if(set, [](int ch) { return !Mix().Playing(ch); });
  Start(src, clip, 0, true);
}

int SdlAudio::VolumeFor(const engine::AudioSource& src, bool oneShot) {
  if (src.mute()) return 0;
  return int(std::lround((oneShot ? kEffectsGain : kMusicGain) * MIX_MAX_VOLUME));
}

void SdlAudio::MuteChanged(engine::AudioSource& src) {
  if (auto it = loops_.find(&src); it != loops_.end()) Mix().Volume(it->second, VolumeFor(src, false));
  if (auto it = oneShots_.find(&src); it != oneShots_.end())
    for (int ch : it->second)
      if (Mix().Playing(ch)) Mix().Volume(ch, VolumeFor(src, true));
}

void SdlAudio::Forget(engine::AudioSource& src) {
  Stop(src);
  if (auto it = oneShots_.find(&src); it != oneShots_.end()) {
    for (int ch : it->second)
      if (Mix().Playing(ch)) Mix().HaltChannel(ch);
    oneShots_.erase(it);
  }
}

int SdlAudio::ChannelOf(const engine::AudioSource& src) const {
  auto it = loops_.find(&src);
  return it == loops_.end() ? -1 : it->second;
}

}  // namespace frontend
