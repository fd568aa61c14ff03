#pragma once

#include <string>
#include <vector>

#include "engine/Resources.h"

// The game's music and effects, synthesized when the program starts (mono 16-bit,
// 22050 Hz). Resource paths:
//   "Music/title"                       the title track (a loop)
//   "Music/factory1" .. "Music/factory9" the nine factory tracks (loops, each its own key
//                                        and tempo)
//   "Sfx/make" "Sfx/collect" "Sfx/click" "Sfx/lightclick" "Sfx/coin" "Sfx/build"
//                                        the six one-shot effects
// Music loops are whole bars long and every note has died away at the end, so they
// loop without a click.

inline constexpr int kSoundRate = 22050;
inline constexpr int kFactoryTrackCount = 9;

inline constexpr const char* kMusicTitle = "Music/title";
inline constexpr const char* kSfxMake = "Sfx/make";
inline constexpr const char* kSfxCollect = "Sfx/collect";
inline constexpr const char* kSfxClick = "Sfx/click";
inline constexpr const char* kSfxLightClick = "Sfx/lightclick";
inline constexpr const char* kSfxCoin = "Sfx/coin";
inline constexpr const char* kSfxBuild = "Sfx/build";

// "Music/factory" and the track number 1..9.
std::string FactoryTrackPath(int track);

void RegisterSounds(engine::Resources& res);

// Every path RegisterSounds adds: the title, the nine factory tracks, the six effects.
std::vector<std::string> SoundPaths();
// The sounds one at a time: MakeSound(i) is the sound at SoundPaths()[i], for i below
// SoundCount(). Each is made on its own, so several threads may make them at once.
std::size_t SoundCount();
engine::AudioClip MakeSound(std::size_t index);
