#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "frontend/SdlAudio.h"
#include "tests/frontend/AudioEngine.h"

namespace {

// Runs on the dummy audio driver: the mixer mixes in time but nothing is heard.
class SdlAudioTest : public AudioEngineTest {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto backend = frontend::SdlAudio::Open();
    ASSERT_NE(backend, nullptr) << "the dummy driver always opens";
    audio = backend.get();
    Use(std::move(backend));
  }
  frontend::SdlAudio* audio = nullptr;
};

TEST_F(SdlAudioTest, MusicSourcesPlayTogetherAndMuteWithoutStopping) {
  auto& title = Source("title", "Music/title");
  auto& factory = Source("factory3", "Music/factory3");
  e->Boot();
  title.Play();
  factory.Play();
  const int a = audio->ChannelOf(title), b = audio->ChannelOf(factory);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(a, b);
  EXPECT_TRUE(Mix_Playing(a));
  EXPECT_TRUE(Mix_Playing(b));
  // Held until the first frame: started silent (the mixer may reach a channel between its
  // start and its pause), given its volume by Resume.
  const int music = int(std::lround(frontend::SdlAudio::kMusicGain * MIX_MAX_VOLUME));
  EXPECT_EQ(audio->Volume(a), 0);
  EXPECT_EQ(audio->Volume(b), 0);
  audio->Resume();
  EXPECT_EQ(audio->Volume(a), music);

  title.SetMute(true);
  EXPECT_EQ(audio->Volume(a), 0);
  EXPECT_TRUE(Mix_Playing(a)) << "muted, not stopped";
  EXPECT_EQ(audio->Volume(b), music);
  title.SetMute(false);
  EXPECT_EQ(audio->Volume(a), music);

  factory.Stop();
  EXPECT_EQ(audio->ChannelOf(factory), -1);
  EXPECT_FALSE(Mix_Playing(b));
  EXPECT_TRUE(Mix_Playing(a)) << "stopping the factory track leaves the title on";
}

TEST_F(SdlAudioTest, OneShotsOverlapAndFollowTheMuteFlag) {
  auto& sfx = Source("SfxManager", "Sfx/click");
  e->Boot();
  const int before = Mix_Playing(-1);
  sfx.PlayOneShot(e->resources.LoadClip("Sfx/build"));
  sfx.PlayOneShot(e->resources.LoadClip("Sfx/build"));
  EXPECT_EQ(Mix_Playing(-1), before + 2) << "two one-shots at once";
  sfx.SetMute(true);
  for (int ch = 0; ch < 32; ++ch) {
    if (Mix_Playing(ch)) {
      EXPECT_EQ(audio->Volume(ch), 0);
    }
  }
  // Destroying the source silences what it started.
  e->scene().Destroy(&sfx.gameObject());
  e->Frame(1.0 / 60);
  EXPECT_EQ(Mix_Playing(-1), before);
}

TEST_F(SdlAudioTest, PlayingAgainStartsOverOnOneChannel) {
  auto& src = Source("m", "Music/factory1");
  e->Boot();
  src.Play();
  src.Play();
  src.Play();
  EXPECT_EQ(Mix_Playing(-1), 1);
}

}  // namespace
