// Music and effects: registration, the per-frame mute switches, and which track a site plays.
#include <gtest/gtest.h>

#include "core/Database.h"
#include "core/GameManager.h"
#include "engine/Audio.h"
#include "factory/FactorySite.h"
#include "services/BGMSoundManager.h"
#include "services/MuteSwitch.h"
#include "services/SFXSoundManager.h"
#include "tests/support/SiteWorld.h"

namespace {

// Runs a whole SiteWorld and reads the playing and mute flags of the audio sources, plus the list
// of one-shot effects handed to the device. The tests work the switches or write the stored music
// value, then run a frame before looking, since the managers apply the value during a frame and
// not at the click. Opening and closing sites goes through the same world, which ties a production
// panel to its music track. The parameterised cases reuse this fixture with one site and its
// expected track each.
struct SoundTest : ::testing::Test {
  SiteWorld w;
  // The world has to stay declared above these two references: members are initialised in
  // declaration order, and both lookups need it built.
  BGMSoundManager& bgm = *w.At("BgmManager").GetComponent<BGMSoundManager>();
  SFXSoundManager& sfx = *w.At("SfxManager").GetComponent<SFXSoundManager>();
  std::vector<engine::AudioSource*> Music() {
    std::vector<engine::AudioSource*> all{bgm.title};
    for (int t = 1; t <= 9; ++t) all.push_back(bgm.Track(t));
    return all;
  }
};

TEST_F(SoundTest, TheManagersRegisterAndTheTitlePlaysFromTheStart) {
  EXPECT_EQ(BGMSoundManager::instance, &bgm);
  EXPECT_EQ(SFXSoundManager::instance, &sfx);
  EXPECT_TRUE(bgm.title->isPlaying());
  for (int t = 1; t <= 9; ++t) EXPECT_FALSE(bgm.Track(t)->isPlaying()) << t;
}

TEST_F(SoundTest, TheMusicSwitchMutesAllTenSourcesByTheNextFrameAndBack) {
  w.At("BGMMute").GetComponent<MuteSwitch>()->ClickOff();
  // This track starts after the switch is clicked but before the frame, so the check covers a
  // source that was already playing and one that has just begun.
  bgm.PlayFactory(4);
  w.Frames(1);
  for (auto* s : Music()) EXPECT_TRUE(s->mute());
  EXPECT_FALSE(w.At("soundOn").activeSelf());
  EXPECT_TRUE(w.At("soundOff").activeSelf());
  EXPECT_FALSE(sfx.myAudio->mute()) << "the effects have their own switch";
  w.At("setting").SetActive(true);
  w.Tap("soundOff");  // the "off" indicator turns the music back on
  w.Frames(1);
  for (auto* s : Music()) EXPECT_FALSE(s->mute());
  EXPECT_TRUE(bgm.title->isPlaying() && bgm.Track(4)->isPlaying()) << "muting neither stops nor pauses";
  EXPECT_TRUE(w.At("soundOn").activeSelf());
}

TEST_F(SoundTest, MutedEffectsStillPlaySilently) {
  w.At("SFXMute").GetComponent<MuteSwitch>()->ClickOff();
  w.Frames(1);
  EXPECT_TRUE(sfx.myAudio->mute());
  EXPECT_FALSE(w.At("soundOn_2").activeSelf());
  sfx.PlayCoin();
  sfx.PlayLightClick();
  EXPECT_TRUE(w.Audio().oneShots.empty()) << "the muted source hands nothing to the device";
  w.At("SFXMute").GetComponent<MuteSwitch>()->ClickOn();
  w.Frames(1);
  sfx.PlayCoin();
  // One entry only: the two calls made while muted were dropped, not held back until the sound
  // returned.
  EXPECT_EQ(w.Audio().oneShots, std::vector<std::string>{"Sfx/coin"});
}

TEST_F(SoundTest, AnotherSwitchValueLeavesSourcesAndIndicatorsAsTheyAre) {
  w.db->bmute = 1;
  // The value 1 needs a frame of its own to take effect; otherwise there would be no muted state
  // for the value 2 to leave alone.
  w.Frames(1);
  w.db->bmute = 2;
  w.Frames(1);
  EXPECT_TRUE(bgm.title->mute());
  EXPECT_TRUE(w.At("soundOff").activeSelf());
}

TEST_F(SoundTest, ASecondManagerDoesNotRegisterButMutesTheFirstOnesSources) {
  engine::GameObject& other = w.engine->scene().CreateObject("OtherBgm");
  auto& second = other.AddComponent<BGMSoundManager>();
  // Both managers read one Database, so a single value drives both, while the separate indicator
  // objects show which manager acted.
  second.db = w.db;
  engine::GameObject& on = w.engine->scene().CreateObject("OtherOn");
  second.soundOn = &on;
  second.soundOff = &w.engine->scene().CreateObject("OtherOff");
  w.Frames(1);
  EXPECT_EQ(BGMSoundManager::instance, &bgm);
  w.db->bmute = 1;
  w.Frames(1);
  EXPECT_TRUE(bgm.title->mute());
  EXPECT_FALSE(on.activeSelf()) << "its own indicator follows";
}

struct TrackCase {
  const char* site;
  int track;
};
class SiteMusic : public SoundTest, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(SiteMusic, APanelPlaysItsProductsTrackOverTheTitle) {
  FactorySite& site = w.Site(GetParam().site);
  // Without the built flag, Open would lead to the unbuilt site's click and no music, as the last
  // test shows.
  w.gm->sites[site.dbNum].built = 1;
  site.Open();
  // Checks silence as well as sound: for Factory2_1 only track 2 may play, and the other eight
  // must be still.
  for (int t = 1; t <= 9; ++t) EXPECT_EQ(bgm.Track(t)->isPlaying(), t == GetParam().track) << t;
  site.Close();
  EXPECT_FALSE(bgm.Track(GetParam().track)->isPlaying());
  EXPECT_TRUE(bgm.title->isPlaying());
  EXPECT_TRUE(w.Audio().oneShots.empty()) << "opening and closing a production panel plays no effect";
}

INSTANTIATE_TEST_SUITE_P(Rows, SiteMusic,
                         ::testing::Values(TrackCase{"Factory1_1", 1}, TrackCase{"Factory1_4", 1},
                                           TrackCase{"Factory2_1", 2}, TrackCase{"Factory3_3", 3},
                                           TrackCase{"Factory4_2", 1}),
                         [](const auto& info) { return std::string(info.param.site); });

TEST_F(SoundTest, AnUnbuiltSiteClicksAndPlaysNoMusic) {
  w.Site("Factory2_2").Open();
  EXPECT_EQ(w.Audio().oneShots, std::vector<std::string>{"Sfx/click"});
  for (int t = 1; t <= 9; ++t) EXPECT_FALSE(bgm.Track(t)->isPlaying());
}

}  // namespace
