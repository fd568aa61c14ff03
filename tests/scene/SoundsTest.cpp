/*
 * Checks the game's sounds as data, with nothing played: the paths, the clip made for each index,
 * and the level, length and loop ends. The clips are registered once and shared by the tests,
 * which only look them up. Most checks loop over the path list itself, so a sound added there is
 * measured too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/Resources.h"
#include "scene/Sounds.h"

namespace {

class SoundsTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, not before each test, so a test must leave res_ as it found it.
  static void SetUpTestSuite() {
    res_ = new engine::Resources;
    RegisterSounds(*res_);
  }
  static void TearDownTestSuite() {
    delete res_;
    res_ = nullptr;
  }
  static engine::Resources* res_;
};
engine::Resources* SoundsTest::res_ = nullptr;

double Rms(const engine::AudioClip& c) {
  // Summed in double, so the squares of a long clip do not overflow. A clip with no samples gives
  // 0, which fails the loudness floor instead of dividing by zero.
  double s = 0;
  for (auto v : c.samples) s += double(v) * v;
  return c.samples.empty() ? 0 : std::sqrt(s / double(c.samples.size()));
}

bool IsMusic(const std::string& path) {
  return path.rfind("Music/", 0) == 0;
}

TEST_F(SoundsTest, AllSixteenClipsAreThere) {
  const auto paths = SoundPaths();
  EXPECT_EQ(paths.size(), 16u);
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size());
  for (const char* p : {"Music/title", "Music/factory1", "Music/factory9", "Sfx/make", "Sfx/collect", "Sfx/click",
                        "Sfx/lightclick", "Sfx/coin", "Sfx/build"})
    EXPECT_NE(res_->LoadClip(p), nullptr) << p;
  EXPECT_EQ(res_->LoadClip("Music/factory0"), nullptr);
  EXPECT_EQ(res_->LoadClip("Music/factory10"), nullptr);
}

// Made one at a time (as a start makes them on several threads), the sounds are the paths
// in their order.
TEST_F(SoundsTest, EachSoundMadeAloneIsThePathAtItsPlace) {
  const auto paths = SoundPaths();
  ASSERT_EQ(SoundCount(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const engine::AudioClip made = MakeSound(i);
    EXPECT_EQ(made.path, paths[i]) << i;
    const engine::AudioClip* registered = res_->LoadClip(paths[i]);
    ASSERT_NE(registered, nullptr) << paths[i];
    EXPECT_TRUE(made.samples == registered->samples) << paths[i];
  }
}

TEST_F(SoundsTest, ClipsAreAudibleUnclippedAndOfBoundedLength) {
  for (const auto& path : SoundPaths()) {
    const engine::AudioClip* c = res_->LoadClip(path);
    ASSERT_NE(c, nullptr) << path;
    EXPECT_EQ(c->path, path);
    EXPECT_EQ(c->sampleRate, kSoundRate);
    if (IsMusic(path)) {
      EXPECT_GE(c->seconds(), 2.0) << path;
      EXPECT_LE(c->seconds(), 12.0) << path;
    } else {
      EXPECT_GE(c->seconds(), 0.01) << path;
      EXPECT_LE(c->seconds(), 1.0) << path;
    }
    EXPECT_GT(Rms(*c), 800.0) << path << " is (nearly) silent";
    // The peak is taken by magnitude, so a deep negative sample counts as well: -32767 gives 32767
    // and fails.
    const auto peak = std::abs(*std::max_element(c->samples.begin(), c->samples.end(),
                                                 [](auto a, auto b) { return std::abs(a) < std::abs(b); }));
    EXPECT_LT(peak, 32767) << path << " clips";
  }
}

// A loop that ends or starts away from zero clicks at every repeat.
TEST_F(SoundsTest, MusicLoopsJoinWithoutAClick) {
  for (const auto& path : SoundPaths()) {
    if (!IsMusic(path)) continue;
    const auto& s = res_->LoadClip(path)->samples;
    // With both ends within 299 of zero, the jump at a repeat is at most 598, from 299 to -299.
    EXPECT_LT(std::abs(int(s.front())), 300) << path;
    EXPECT_LT(std::abs(int(s.back())), 300) << path;
  }
}

TEST_F(SoundsTest, FactoryTracksAreDistinct) {
  for (int a = 1; a <= kFactoryTrackCount; ++a)
    for (int b = a + 1; b <= kFactoryTrackCount; ++b) {
      const auto& ca = *res_->LoadClip(FactoryTrackPath(a));
      const auto& cb = *res_->LoadClip(FactoryTrackPath(b));
      // The sample count stands for the tempo: two tracks with different notes but equal length
      // still fail.
      EXPECT_NE(ca.samples.size(), cb.samples.size()) << "tracks " << a << " and " << b << " share a tempo";
    }
}

}  // namespace
