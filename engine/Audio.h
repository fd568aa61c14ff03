#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

struct AudioClip;
class AudioSource;

// What plays sound: the SDL_mixer backend of the window, or the silent one.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Play(AudioSource& src) = 0;
  virtual void Stop(AudioSource& src) = 0;
  virtual void PlayOneShot(AudioSource& src, const AudioClip& clip) = 0;
  // Called when a source's mute flag changes and when it goes away.
  virtual void MuteChanged(AudioSource& src) = 0;
  virtual void Forget(AudioSource& src) = 0;
};

// Plays nothing; remembers what would play, for tests and headless runs.
class SilentAudio : public AudioBackend {
 public:
  void Play(AudioSource& src) override { playing.insert(&src); }
  void Stop(AudioSource& src) override { playing.erase(&src); }
  void PlayOneShot(AudioSource& src, const AudioClip& clip) override;
  void MuteChanged(AudioSource&) override {}
  void Forget(AudioSource& src) override { playing.erase(&src); }

  std::set<const AudioSource*> playing;
  std::vector<std::string> oneShots;  // clip paths, in order
};

// The one-shot effects played, in order, whatever the backend: the newest `kKept`
// clip paths, so a run that never reads them keeps a fixed amount.
class OneShotLog {
 public:
  static constexpr std::size_t kKept = 256;
  void Record(const std::string& path) {
    ring_[count_ % kKept] = path;  // assigning reuses the string's storage
    ++count_;
  }
  // Calls `fn` with every path recorded since `*cursor` and moves the cursor to the end;
  // returns how many of them were no longer kept.
  template <typename Fn>
  std::uint64_t ForEachSince(std::uint64_t& cursor, Fn&& fn) const {
    std::uint64_t lost = 0;
    if (count_ - cursor > kKept) {
      lost = count_ - cursor - kKept;
      cursor = count_ - kKept;
    }
    for (; cursor < count_; ++cursor) fn(ring_[cursor % kKept]);
    return lost;
  }
  std::uint64_t count() const { return count_; }

 private:
  std::array<std::string, kKept> ring_;
  std::uint64_t count_ = 0;
};

class AudioSource : public ComponentOf<AudioSource> {
 public:
  static constexpr const char* kType = "AudioSource";
  AudioSource() = default;
  AudioSource(const AudioSource& o) : ComponentOf(o), clip(o.clip), loop(o.loop), mute_(o.mute_) {}
  ~AudioSource() override;

  const AudioClip* clip = nullptr;
  bool loop = true;

  void Play();
  void Stop();
  void PlayOneShot(const AudioClip* oneShot);
  bool isPlaying() const { return playing_; }
  bool mute() const { return mute_; }
  void SetMute(bool m);
  void OnDestroy() override;

 private:
  bool playing_ = false;
  bool mute_ = false;
  AudioBackend* backend_ = nullptr;
};

}  // namespace engine
