#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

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

// A stopped track's sound in the device's format goes with it, while a track still
// playing, or one played again, keeps its own; effects keep theirs for the next time.
TEST_F(SdlAudioTest, AStoppedTrackLetsItsConvertedSoundGo) {
  auto& title = Source("title", "Music/title");
  auto& factory = Source("factory3", "Music/factory3");
  auto& sfx = Source("SfxManager", "Sfx/click");
  e->Boot();
  title.Play();
  const std::size_t titleOnly = audio->ConvertedBytes();
  EXPECT_GT(titleOnly, 0u);
  factory.Play();
  factory.Play();  // started over: the same sound, kept
  const std::size_t both = audio->ConvertedBytes();
  EXPECT_GT(both, titleOnly);
  sfx.PlayOneShot(e->resources.LoadClip("Sfx/click"));
  const std::size_t withClick = audio->ConvertedBytes();
  EXPECT_GT(withClick, both);
  factory.Stop();
  EXPECT_EQ(audio->ConvertedBytes(), withClick - (both - titleOnly));
  EXPECT_TRUE(Mix_Playing(audio->ChannelOf(title))) << "the title plays on";
  factory.Play();
  EXPECT_EQ(audio->ConvertedBytes(), withClick) << "converted again when played again";
  EXPECT_TRUE(Mix_Playing(audio->ChannelOf(factory)));
  e->scene().Destroy(&title.gameObject());
  e->Frame(1.0 / 60);
  EXPECT_EQ(audio->ConvertedBytes(), withClick - titleOnly) << "a forgotten source's track goes too";
}

// The limiter over a whole mixed buffer bends exactly the samples the one-sample rule
// bends, wherever in the buffer they lie, and leaves a buffer under the knee as it was.
TEST(LimitMix, BendsWhatTheSampleRuleBendsAndNothingElse) {
  using frontend::SdlAudio;
  const float knee = SdlAudio::kKnee;
  const float justPast = std::nextafter(knee, 1.0f);
  struct Case {
    const char* what;
    int size;
    int at;  // where the odd sample goes; -1 for none
    float odd;
  };
  const Case cases[] = {
      {"quiet", 1024, -1, 0},
      {"exactly the knee", 1024, 17, knee},
      {"the knee, negative", 1024, 17, -knee},
      {"just past the knee, first", 1024, 0, justPast},
      {"just past the knee, last", 1024, 1023, justPast},
      {"loud, negative, mid-buffer", 1024, 500, -1.7f},
      {"an odd length, the last sample loud", 1021, 1020, 2.0f},
      {"one sample", 1, 0, 0.95f},
      {"not a number", 64, 9, std::nanf("")},
      {"infinite", 64, 9, -INFINITY},
  };
  for (const Case& c : cases) {
    std::vector<float> mix(std::size_t(c.size));
    for (std::size_t i = 0; i < mix.size(); ++i) mix[i] = 0.7f * std::sin(float(i) * 0.05f);
    if (c.at >= 0) mix[std::size_t(c.at)] = c.odd;
    std::vector<float> want = mix;
    for (float& v : want) v = SdlAudio::Limit(v);
    std::vector<float> got = mix;
    SdlAudio::LimitMix(nullptr, reinterpret_cast<Uint8*>(got.data()), int(got.size() * sizeof(float)));
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (std::isnan(want[i])) {
        EXPECT_TRUE(std::isnan(got[i])) << c.what << " at " << i;
      } else {
        EXPECT_EQ(got[i], want[i]) << c.what << " at " << i;
      }
    }
    if (c.at >= 0 && std::isfinite(c.odd) && std::fabs(c.odd) > knee) {
      EXPECT_LT(std::fabs(got[std::size_t(c.at)]), SdlAudio::kCeiling) << c.what;
    }
  }
  // An empty buffer is left alone.
  SdlAudio::LimitMix(nullptr, nullptr, 0);
}

}  // namespace
