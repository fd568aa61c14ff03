#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "frontend/SdlAudio.h"
#include "tests/frontend/AudioEngine.h"
#include "tests/support/TempDir.h"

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
  // Held until the first frame, a streamed track already has its volume: its held flag
  // keeps it silent (the recorded mix below hears that), and a buffer the mixer mixes
  // across Resume is heard at that volume. A muted one starts at none.
  ASSERT_EQ(audio->StreamedClips(), 2);
  const int music = int(std::lround(frontend::SdlAudio::kMusicGain * MIX_MAX_VOLUME));
  EXPECT_EQ(audio->Volume(a), music);
  EXPECT_EQ(audio->Volume(b), music);
  auto& muted = Source("muted", "Music/factory1");
  muted.SetMute(true);
  muted.Play();
  EXPECT_EQ(audio->Volume(audio->ChannelOf(muted)), 0);
  audio->Resume();
  EXPECT_EQ(audio->Volume(a), music);
  EXPECT_EQ(audio->Volume(audio->ChannelOf(muted)), 0);
  muted.Stop();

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

// A playing track is heard straight from its clip: no copy of it in the device's format
// is held, and a stopped one lets its clip's stream go; effects keep their copies for the
// next time.
TEST_F(SdlAudioTest, TracksHoldNoCopyOfTheirSoundAndEffectsKeepTheirs) {
  auto& title = Source("title", "Music/title");
  auto& factory = Source("factory3", "Music/factory3");
  auto& sfx = Source("SfxManager", "Sfx/click");
  e->Boot();
  title.Play();
  factory.Play();
  factory.Play();  // started over: the same stream
  EXPECT_EQ(audio->ConvertedBytes(), 0u) << "the tracks are held converted";
  EXPECT_EQ(audio->StreamedClips(), 2);
  sfx.PlayOneShot(e->resources.LoadClip("Sfx/click"));
  const std::size_t click = audio->ConvertedBytes();
  EXPECT_GT(click, 0u);
  factory.Stop();
  EXPECT_EQ(audio->StreamedClips(), 1);
  EXPECT_TRUE(Mix_Playing(audio->ChannelOf(title))) << "the title plays on";
  factory.Play();
  EXPECT_EQ(audio->StreamedClips(), 2) << "streamed again when played again";
  EXPECT_TRUE(Mix_Playing(audio->ChannelOf(factory)));
  e->scene().Destroy(&title.gameObject());
  e->Frame(1.0 / 60);
  EXPECT_EQ(audio->StreamedClips(), 1) << "a forgotten source's track goes too";
  EXPECT_EQ(audio->ConvertedBytes(), click);
}

// What the device is given, recorded by SDL's disk driver as fast as it can write.
class SdlAudioMixTest : public AudioEngineTest {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    auto backend = frontend::SdlAudio::Open();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(backend, nullptr) << "the disk driver opens";
    audio = backend.get();
    Use(std::move(backend));
  }
  // The samples written so far.
  std::size_t Written() const {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(file, ec);
    return ec ? 0 : std::size_t(bytes) / sizeof(float);
  }
  // Closes the device once `samples` are written (or a generous deadline has passed) and
  // returns the recording.
  std::vector<float> Recording(std::size_t samples) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code ec;
    while (Written() < samples && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    e.reset();  // closes the device
    std::vector<float> out(std::filesystem::file_size(file, ec) / sizeof(float));
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size() * sizeof(float)));
    return out;
  }
  TempDir dir;
  const std::string file = dir.File("mix.raw");
  frontend::SdlAudio* audio = nullptr;
};

// A track is heard as SDL would convert its clip, at the music's gain, sample for sample,
// from its first sample and round its loop more than once.
TEST_F(SdlAudioMixTest, ATrackIsItsClipConvertedSampleForSample) {
  auto& title = Source("title", "Music/title");
  e->Boot();
  const engine::AudioClip& clip = *title.clip;
  ASSERT_FALSE(clip.samples.empty());
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
  SDL_AudioCVT cvt;
  ASSERT_GE(SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.sampleRate, format, Uint8(channels), rate), 0);
  std::vector<Uint8> bytes(clip.samples.size() * 2 * std::size_t(std::max(1, cvt.len_mult)));
  std::memcpy(bytes.data(), clip.samples.data(), clip.samples.size() * 2);
  cvt.buf = bytes.data();
  cvt.len = int(clip.samples.size() * 2);
  if (cvt.needed) {
    ASSERT_EQ(SDL_ConvertAudio(&cvt), 0);
  }
  ASSERT_EQ(format, AUDIO_F32SYS);
  std::vector<float> want(std::size_t(cvt.needed ? cvt.len_cvt : cvt.len) / sizeof(float));
  std::memcpy(want.data(), bytes.data(), want.size() * sizeof(float));
  const float gain = float(std::lround(frontend::SdlAudio::kMusicGain * MIX_MAX_VOLUME));
  for (float& v : want) v = v * gain * (1.0f / float(MIX_MAX_VOLUME));

  title.Play();
  EXPECT_EQ(audio->StreamedClips(), 1);
  audio->Resume();
  // The driver writes silence as fast as it can while the output is held: the track
  // starts about where the recording is now.
  const std::size_t held = Written();
  const std::size_t loops = 2;
  const std::vector<float> got = Recording(held + want.size() * (loops + 1));
  // Silence while held, then the track from its start.
  std::size_t firstHeard = 0, firstInClip = 0;
  while (firstHeard < got.size() && got[firstHeard] == 0) ++firstHeard;
  while (firstInClip < want.size() && want[firstInClip] == 0) ++firstInClip;
  ASSERT_LT(firstInClip, want.size());
  ASSERT_GE(firstHeard, firstInClip);
  const std::size_t start = firstHeard - firstInClip;
  ASSERT_GE(got.size(), start + want.size() * loops) << "recorded too little";
  std::size_t wrong = 0, firstWrong = 0;
  for (std::size_t i = 0; i < want.size() * loops; ++i) {
    if (got[start + i] != want[i % want.size()] && wrong++ == 0) firstWrong = i;
  }
  EXPECT_EQ(wrong, 0u) << "first at " << firstWrong << " of a loop of " << want.size();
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
