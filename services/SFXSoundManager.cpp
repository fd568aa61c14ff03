/*
 * Plays effect clips through one audio source and keeps its mute state in line with the stored
 * flag. Awake claims the shared instance, Start finds the source, and Update then applies the flag
 * each frame. Before Start there is no source, so playing and muting do nothing.
 */
#include "services/SFXSoundManager.h"

#include "core/Database.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Wires.h"
#include "services/MuteSwitch.h"

SFXSoundManager* SFXSoundManager::instance = nullptr;

SFXSoundManager::SFXSoundManager() {
  Bind("PlayMake", &SFXSoundManager::PlayMake);
  Bind("PlayCollect", &SFXSoundManager::PlayCollect);
  Bind("PlayClick", &SFXSoundManager::PlayClick);
  Bind("PlayLightClick", &SFXSoundManager::PlayLightClick);
  Bind("PlayCoin", &SFXSoundManager::PlayCoin);
  Bind("PlayBuild", &SFXSoundManager::PlayBuild);
  Bind("Mute", &SFXSoundManager::Mute);
  Bind("UnMute", &SFXSoundManager::UnMute);
}

// `myAudio` is left out on purpose of the list: a copy begins with null and finds the source on
// its own object in Start, instead of sharing the original's.
SFXSoundManager::SFXSoundManager(const SFXSoundManager& other)
    : ComponentOf(other),
      make(other.make),
      collect(other.collect),
      click(other.click),
      lightclick(other.lightclick),
      coin(other.coin),
      build(other.build),
      db(other.db),
      soundOn(other.soundOn),
      soundOff(other.soundOff) {}

// Covers a manager deleted without OnDestroy, so `instance` does not dangle.
SFXSoundManager::~SFXSoundManager() {
  if (instance == this) instance = nullptr;
}

void SFXSoundManager::Wires(engine::WireCheck& check) const {
  check("db", db)("soundOn", soundOn)("soundOff", soundOff);
}

// The first manager to wake keeps the role; later ones leave it alone.
void SFXSoundManager::Awake() {
  if (!instance) instance = this;
}

// Only the holder clears the pointer, so destroying a second manager leaves the first one
// reachable.
void SFXSoundManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void SFXSoundManager::Start() {
  myAudio = gameObject().GetComponent<engine::AudioSource>();
}

void SFXSoundManager::Play(const engine::AudioClip* clip) {
  // Effects overlap whatever the source already plays; a missing clip plays nothing.
  if (myAudio && clip) myAudio->PlayOneShot(clip);
}

void SFXSoundManager::PlayMake() {
  Play(make);
}
void SFXSoundManager::PlayCollect() {
  Play(collect);
}
void SFXSoundManager::PlayClick() {
  Play(click);
}
void SFXSoundManager::PlayLightClick() {
  Play(lightclick);
}
void SFXSoundManager::PlayCoin() {
  Play(coin);
}
void SFXSoundManager::PlayBuild() {
  Play(build);
}

void SFXSoundManager::Mute() {
  if (myAudio) myAudio->SetMute(true);
}

void SFXSoundManager::UnMute() {
  if (myAudio) myAudio->SetMute(false);
}

void SFXSoundManager::Update() {
  // The mute goes to the shared instance, while the buttons are this manager's own. With no
  // instance, just the buttons change.
  ApplyMuteFlag(db->smute, instance, *soundOn, *soundOff);
}
