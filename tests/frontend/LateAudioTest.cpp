#include <gtest/gtest.h>

#include <cstdlib>

#include "frontend/LateAudio.h"
#include "tests/frontend/AudioEngine.h"

namespace {

// The device opens as the game will open it: the real drivers first (none on a machine
// without a sound card), then the dummy one.
class LateAudioTest : public AudioEngineTest {
 protected:
  void SetUp() override {
    unsetenv("SDL_AUDIODRIVER");
    auto backend = std::make_unique<frontend::LateAudio>();
    audio = backend.get();
    Use(std::move(backend));
    e->Boot();
  }
  frontend::LateAudio* audio = nullptr;
};

TEST_F(LateAudioTest, WhatPlaysBeforeTheDeviceOpensStartsOnItWithItsMuteFlag) {
  auto& title = Source("title", "Music/title");
  auto& stopped = Source("factory1", "Music/factory1");
  auto& muted = Source("factory2", "Music/factory2");
  auto& gone = Source("factory3", "Music/factory3");
  title.Play();
  stopped.Play();
  stopped.Stop();
  muted.Play();
  gone.Play();
  e->scene().Destroy(&gone.gameObject());
  e->Frame(1.0 / 60);  // destroyed at the end of the frame
  audio->Resume();
  title.PlayOneShot(e->resources.LoadClip(kSfxClick));  // nothing to play it on yet: dropped
  audio->Poll();
  EXPECT_EQ(audio->device(), nullptr) << "not opening yet";

  audio->BeginOpening();
  EXPECT_TRUE(audio->opening());
  muted.SetMute(true);
  audio->Wait();
  EXPECT_FALSE(audio->opening());
  frontend::SdlAudio* device = audio->device();
  ASSERT_NE(device, nullptr) << "the dummy driver always opens";
  const int ch = device->ChannelOf(title);
  ASSERT_GE(ch, 0);
  EXPECT_TRUE(Mix_Playing(ch));
  EXPECT_FALSE(Mix_Paused(ch)) << "resumed before the device opened, heard once it did";
  EXPECT_EQ(device->ChannelOf(stopped), -1);
  const int mutedCh = device->ChannelOf(muted);
  ASSERT_GE(mutedCh, 0);
  EXPECT_EQ(device->Volume(mutedCh), 0);
  int playing = 0;
  for (int c = 0; c < 32; ++c) playing += Mix_Playing(c) ? 1 : 0;
  EXPECT_EQ(playing, 2) << "the title and the muted track; no destroyed source, no old one-shot";

  // From here on the device plays directly.
  stopped.Play();
  EXPECT_GE(device->ChannelOf(stopped), 0);
  title.Stop();
  EXPECT_EQ(device->ChannelOf(title), -1);
}

}  // namespace
