/*
 * Declares the music manager, whose numbered play and stop operations are thin wrappers over one
 * pair of methods taking a track number. It registers itself in `instance` on waking and must have
 * its pointers wired before its first update.
 */
#pragma once

#include "core/TitleMusic.h"
#include "engine/Component.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine
class Database;

// The title music and the nine factory tracks; applies the music switch every frame.
class BGMSoundManager : public engine::ComponentOf<BGMSoundManager>, public TitleMusic {
 public:
  static constexpr const char* kType = "BGMSoundManager";
  // Upper bound of the loops that stop or mute the factory tracks; it must match the cases in
  // Track.
  static constexpr int kTracks = 9;

  BGMSoundManager();
  BGMSoundManager(const BGMSoundManager& other);
  ~BGMSoundManager() override;

  // These pointers are wired from outside and not owned. The factory sources are checked for null
  // before use; the title, the database and the two switch objects are dereferenced directly.
  engine::AudioSource* title = nullptr;
  engine::AudioSource* factory = nullptr;
  engine::AudioSource* factory2 = nullptr;
  engine::AudioSource* factory3 = nullptr;
  engine::AudioSource* factory4 = nullptr;
  engine::AudioSource* factory5 = nullptr;
  engine::AudioSource* factory6 = nullptr;
  engine::AudioSource* factory7 = nullptr;
  engine::AudioSource* factory8 = nullptr;
  engine::AudioSource* factory9 = nullptr;
  Database* db = nullptr;
  engine::GameObject* soundOn = nullptr;
  engine::GameObject* soundOff = nullptr;

  // The registered music manager; nullptr once it has gone.
  static BGMSoundManager* instance;

  void Wires(engine::WireCheck& check) const override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void PlayTitle() override;
  // Track 1 to 9; any other number does nothing.
  void PlayFactory(int track);
  void StopFactory(int track);
  // Bound operations are given as methods without arguments, so each track number needs a method
  // of its own.
  void PlayFactory1() { PlayFactory(1); }
  void PlayFactory2() { PlayFactory(2); }
  void PlayFactory3() { PlayFactory(3); }
  void PlayFactory4() { PlayFactory(4); }
  void PlayFactory5() { PlayFactory(5); }
  void PlayFactory6() { PlayFactory(6); }
  void PlayFactory7() { PlayFactory(7); }
  void PlayFactory8() { PlayFactory(8); }
  void PlayFactory9() { PlayFactory(9); }
  void StopFactory1() { StopFactory(1); }
  void StopFactory2() { StopFactory(2); }
  void StopFactory3() { StopFactory(3); }
  void StopFactory4() { StopFactory(4); }
  void StopFactory5() { StopFactory(5); }
  void StopFactory6() { StopFactory(6); }
  void StopFactory7() { StopFactory(7); }
  void StopFactory8() { StopFactory(8); }
  void StopFactory9() { StopFactory(9); }
  void StopAllSound();
  void Mute();
  void UnMute();
  void PauseAllSound() {}
  void RePlayAllSound() {}

  // The source of track 1 to 9, nullptr for any other number.
  engine::AudioSource* Track(int track) const;

 private:
  // Shared by Mute and UnMute; covers the title as well as the factory tracks.
  void SetAllMute(bool mute);
  void BindOperations();
};
