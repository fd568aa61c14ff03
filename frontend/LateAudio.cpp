#include "frontend/LateAudio.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace frontend {

LateAudio::~LateAudio() {
  // An open device is closed by its backend; a thread still opening one is waited for.
  Wait();
}

void LateAudio::BeginOpening() {
  if (opener_.joinable() || decided_) return;
  opener_ = std::thread([this] {
    opened_ = SdlAudio::OpenDevice(error_);
    // SDL keeps its error text per thread; a thread SDL did not make frees it itself.
    SDL_TLSCleanup();
    ended_.store(true, std::memory_order_release);
  });
}

void LateAudio::Poll() {
  if (decided_ || !opener_.joinable() || !ended_.load(std::memory_order_acquire)) return;
  TakeOver();
}

void LateAudio::Wait() {
  if (opener_.joinable()) TakeOver();
}

void LateAudio::TakeOver() {
  opener_.join();
  decided_ = true;
  if (opened_ || SdlAudio::OpenDummyDevice(error_)) device_ = SdlAudio::FromOpenDevice();
  std::vector<engine::AudioSource*> waiting;
  waiting.swap(waiting_);
  if (!device_) return;
  for (engine::AudioSource* src : waiting) device_->Play(*src);
  if (resume_) device_->Resume();
}

void LateAudio::Resume() {
  resume_ = true;
  if (device_) device_->Resume();
}

void LateAudio::Play(engine::AudioSource& src) {
  if (device_) return device_->Play(src);
  if (decided_) return;
  std::erase(waiting_, &src);  // playing again starts over
  waiting_.push_back(&src);
}

void LateAudio::Stop(engine::AudioSource& src) {
  if (device_) return device_->Stop(src);
  std::erase(waiting_, &src);
}

void LateAudio::PlayOneShot(engine::AudioSource& src, const engine::AudioClip& clip) {
  if (device_) device_->PlayOneShot(src, clip);
}

void LateAudio::MuteChanged(engine::AudioSource& src) {
  // A waiting source starts with the flag it has when the device opens.
  if (device_) device_->MuteChanged(src);
}

void LateAudio::Forget(engine::AudioSource& src) {
  if (device_) return device_->Forget(src);
  std::erase(waiting_, &src);
}

}  // namespace frontend
