#pragma once

#include <SDL2/SDL_mixer.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Audio.h"

namespace frontend {

// The audio backend on SDL_mixer. Every source that plays gets a mixer channel of its
// own, so music sources sound together (title and a factory track); one-shots take any
// free channel. Muting sets the channels' volume to 0 and leaves them running, so a
// track is heard again at its current position when unmuted.
//
// A track (a source played) whose clip is in the device's rate and channels is heard
// straight from the clip's samples, converted a mixed block at a time, instead of from a
// whole copy in the device's format: a track is seconds long, and the title plays under
// every other. Effects (one-shots) are short and played again and again: they keep a copy.
//
// Music (sources played) and effects (one-shots) each play below full scale, and a
// limiter bends the mixed sum under full scale, so no mix of them clips. The output is
// held silent from opening until Resume, which the window calls after the game's first
// frame: a start with the sound muted in the save is silent from its first sample.
class SdlAudio : public engine::AudioBackend {
 public:
  static constexpr float kMusicGain = 0.5f;
  static constexpr float kEffectsGain = 0.7f;
  // The limiter: the sum passes unchanged up to the knee and never reaches the ceiling.
  static constexpr float kKnee = 0.8f;
  static constexpr float kCeiling = 0.98f;
  static float Limit(float sample);
  // The limiter over a mixed buffer of floats, in place (the mixer's post-mix hook). A
  // buffer wholly under the knee, as most are, is only read.
  static void LimitMix(void* udata, Uint8* stream, int len);

  // Opens the sound device; without one (CI), the dummy driver. nullptr when neither
  // opens: the caller then plays silently.
  static std::unique_ptr<SdlAudio> Open();
  // Open in steps, for a device opened on another thread (LateAudio): the sound device
  // (SDL's audio and the mixer; `error` says why not), else the dummy driver, which sets
  // a hint and so belongs on the main thread; then the backend on the opened device.
  static bool OpenDevice(std::string& error);
  static bool OpenDummyDevice(const std::string& whyNotTheDevice);
  static std::unique_ptr<SdlAudio> FromOpenDevice();
  ~SdlAudio() override;

  void Play(engine::AudioSource& src) override;
  void Stop(engine::AudioSource& src) override;
  void PlayOneShot(engine::AudioSource& src, const engine::AudioClip& clip) override;
  void MuteChanged(engine::AudioSource& src) override;
  void Forget(engine::AudioSource& src) override;

  // Lets the held output be heard; once.
  void Resume();
  // The channel a source plays on, -1 when none (tests).
  int ChannelOf(const engine::AudioSource& src) const;
  int Volume(int channel) const;
  // The bytes of the sounds held converted to the device's format.
  std::size_t ConvertedBytes() const;
  // The sounds heard straight from their clips now.
  int StreamedClips() const;

 private:
  SdlAudio(int rate, Uint16 format, int channels);
  // The clip's sound for the mixer: a track that can be streamed (`track`) gets a chunk
  // of silence as long as the sound, which a channel effect fills from the clip.
  Mix_Chunk* Chunk(const engine::AudioClip& clip, bool track);
  bool Streamable(const engine::AudioClip& clip) const;
  int FreeChannel();
  static int VolumeFor(const engine::AudioSource& src, bool oneShot);
  void Start(engine::AudioSource& src, const engine::AudioClip& clip, int loops, bool oneShot);
  // Halts the source's track; its converted sound goes unless `keep` is it or another
  // channel still plays it.
  void StopTrack(engine::AudioSource& src, const engine::AudioClip* keep);

  struct Converted {
    std::vector<Uint8> bytes;  // Mix_QuickLoad_RAW does not copy: the chunk points here
    Mix_Chunk* chunk = nullptr;
    // A streamed track's chunk points into a mapping never written: it reads as zeros
    // from one shared page, and so holds no memory of its own.
    void* silence = nullptr;
    std::size_t silenceBytes = 0;
  };
  // Where a channel playing a streamed track is in its clip. Written on the main thread
  // while no effect runs on the channel; read and moved on by the effect (audio thread).
  struct Stream {
    const std::int16_t* samples = nullptr;
    std::size_t count = 0;
    std::size_t at = 0;
    // Started while the output is held: the mixer may mix a buffer of the channel before
    // it is paused, which must not take the sound's first samples.
    std::atomic<bool> held{false};
  };
  static void StreamEffect(int channel, void* stream, int len, void* udata);
  void FreeConverted(const engine::AudioClip& clip, Converted& c);
  int rate_;
  Uint16 format_;
  int deviceChannels_;
  bool resumed_ = false;
  std::map<const engine::AudioClip*, Converted> chunks_;
  std::map<const engine::AudioSource*, int> loops_;               // source -> its channel
  std::vector<const engine::AudioClip*> started_;                 // by channel: what was last started on it
  std::map<const engine::AudioSource*, std::set<int>> oneShots_;  // source -> channels
  std::vector<Stream> streams_;                                   // by channel
};

// SdlAudio when it opens, else the silent backend.
std::unique_ptr<engine::AudioBackend> OpenAudio();

}  // namespace frontend
