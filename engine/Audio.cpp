/*
 * Passes a source's calls to the engine's audio backend and remembers it, so that mute changes and
 * the source's end reach it too. A source that has played nothing has no backend to tell.
 */
#include "engine/Audio.h"

#include "engine/Engine.h"
#include "engine/Resources.h"

namespace engine {

void SilentAudio::PlayOneShot(AudioSource&, const AudioClip& clip) {
  oneShots.push_back(clip.path);
}

AudioSource::~AudioSource() {
  if (backend_) backend_->Forget(*this);
}

void AudioSource::OnDestroy() {
  if (backend_) backend_->Forget(*this);
  // Cleared so the destructor does not call Forget again.
  backend_ = nullptr;
  playing_ = false;
}

void AudioSource::Play() {
  backend_ = &engine().audio();
  playing_ = true;
  backend_->Play(*this);
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = false;
  backend_ = &engine().audio();
  backend_->Stop(*this);
}

void AudioSource::PlayOneShot(const AudioClip* oneShot) {
  if (!oneShot) return;
  backend_ = &engine().audio();
  // A muted effect is dropped, and left out of the one-shot log too.
  if (mute_) return;
  backend_->PlayOneShot(*this, *oneShot);
  engine().oneShots.Record(oneShot->path);
}

void AudioSource::SetMute(bool m) {
  if (m == mute_) return;
  mute_ = m;
  if (backend_) backend_->MuteChanged(*this);
}

}  // namespace engine
