#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Audio.h"
#include "frontend/SdlAudio.h"

namespace frontend {

// The window's audio backend, whose sound device opens on a thread of its own: probing
// the sound drivers can take a tenth of a second (longer without a sound card), which the
// first frame should not wait for. Until the device is open the backend remembers which
// sources play; they start on the device as soon as it is, from their beginning, with
// their mute flags as they are then. One-shots asked for before that are not heard.
//
// Made on any thread without touching SDL; everything but the opening itself runs on
// the main thread.
class LateAudio : public engine::AudioBackend {
 public:
  LateAudio() = default;
  ~LateAudio() override;
  LateAudio(const LateAudio&) = delete;
  LateAudio& operator=(const LateAudio&) = delete;

  // Starts opening the device. SDL's video is initialised by then, and the main thread
  // initialises or quits no SDL subsystem and sets no hint until Wait has returned.
  void BeginOpening();
  // Once a frame: when the opening has ended, the backend plays on the device (or, when
  // none opens, silently) from here on.
  void Poll();
  // Blocks until the opening has ended and takes it over, as Poll does.
  void Wait();
  // The device is being opened (frames should keep coming so that it is taken over soon).
  bool opening() const { return opener_.joinable(); }
  // Lets the held output be heard, now or as soon as the device is open.
  void Resume();
  // The backend on the device once it is open; nullptr before that or without sound.
  SdlAudio* device() const { return device_.get(); }

  void Play(engine::AudioSource& src) override;
  void Stop(engine::AudioSource& src) override;
  void PlayOneShot(engine::AudioSource& src, const engine::AudioClip& clip) override;
  void MuteChanged(engine::AudioSource& src) override;
  void Forget(engine::AudioSource& src) override;

 private:
  void TakeOver();

  std::thread opener_;
  std::atomic<bool> ended_{false};
  bool opened_ = false;   // written by the opener before `ended_`
  std::string error_;     // likewise
  bool decided_ = false;  // the opening has been taken over: `device_` or silence
  bool resume_ = false;
  std::unique_ptr<SdlAudio> device_;
  std::vector<engine::AudioSource*> waiting_;  // playing before the device opened, in order
};

}  // namespace frontend
