/*
 * Plays, stops and mutes the title music and the factory tracks through wired audio sources.
 * Buttons and other callers reach the operations by the names bound at construction; the numbered
 * ones all pass through Track, which maps a number to its source. The first manager to wake
 * registers itself in `instance`, and each frame's mute check is applied to that one.
 */
#include "services/BGMSoundManager.h"

#include "core/Database.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Wires.h"
#include "services/MuteSwitch.h"

// Not owning: Awake sets it, and OnDestroy or the destructor of the registered manager clears it.
BGMSoundManager* BGMSoundManager::instance = nullptr;

BGMSoundManager::BGMSoundManager() {
  BindOperations();
}

// The copy points at the same sources, database and switch objects as the original. Copying does
// not touch `instance`; a copy can register only in its own Awake, when no manager is registered.
BGMSoundManager::BGMSoundManager(const BGMSoundManager& other)
    : ComponentOf(other),
      title(other.title),
      factory(other.factory),
      factory2(other.factory2),
      factory3(other.factory3),
      factory4(other.factory4),
      factory5(other.factory5),
      factory6(other.factory6),
      factory7(other.factory7),
      factory8(other.factory8),
      factory9(other.factory9),
      db(other.db),
      soundOn(other.soundOn),
      soundOff(other.soundOff) {}

// Clears the registration even if OnDestroy never ran, so `instance` cannot outlive its object.
// The comparison keeps a second manager from unregistering the first.
BGMSoundManager::~BGMSoundManager() {
  if (instance == this) instance = nullptr;
}

void BGMSoundManager::BindOperations() {
  Bind("PlayTitle", &BGMSoundManager::PlayTitle);
  Bind("PlayFactory1", &BGMSoundManager::PlayFactory1);
  Bind("PlayFactory2", &BGMSoundManager::PlayFactory2);
  Bind("PlayFactory3", &BGMSoundManager::PlayFactory3);
  Bind("PlayFactory4", &BGMSoundManager::PlayFactory4);
  Bind("PlayFactory5", &BGMSoundManager::PlayFactory5);
  Bind("PlayFactory6", &BGMSoundManager::PlayFactory6);
  Bind("PlayFactory7", &BGMSoundManager::PlayFactory7);
  Bind("PlayFactory8", &BGMSoundManager::PlayFactory8);
  Bind("PlayFactory9", &BGMSoundManager::PlayFactory9);
  Bind("StopFactory1", &BGMSoundManager::StopFactory1);
  Bind("StopFactory2", &BGMSoundManager::StopFactory2);
  Bind("StopFactory3", &BGMSoundManager::StopFactory3);
  Bind("StopFactory4", &BGMSoundManager::StopFactory4);
  Bind("StopFactory5", &BGMSoundManager::StopFactory5);
  Bind("StopFactory6", &BGMSoundManager::StopFactory6);
  Bind("StopFactory7", &BGMSoundManager::StopFactory7);
  Bind("StopFactory8", &BGMSoundManager::StopFactory8);
  Bind("StopFactory9", &BGMSoundManager::StopFactory9);
  Bind("StopAllSound", &BGMSoundManager::StopAllSound);
  Bind("Mute", &BGMSoundManager::Mute);
  Bind("UnMute", &BGMSoundManager::UnMute);
  Bind("PauseAllSound", &BGMSoundManager::PauseAllSound);
  Bind("RePlayAllSound", &BGMSoundManager::RePlayAllSound);
}

void BGMSoundManager::Wires(engine::WireCheck& check) const {
  check("title", title)("factory", factory)("factory2", factory2)("factory3", factory3)("factory4", factory4)(
      "factory5", factory5)("factory6", factory6)("factory7", factory7)("factory8", factory8)("factory9", factory9)(
      "db", db)("soundOn", soundOn)("soundOff", soundOff);
}

void BGMSoundManager::Awake() {
  // A second manager leaves the first registered and stays as it is.
  if (!instance) instance = this;
}

void BGMSoundManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// The one place that ties track numbers to fields; a new track needs a case here as well as a
// higher kTracks.
engine::AudioSource* BGMSoundManager::Track(int track) const {
  switch (track) {
    case 1:
      return factory;
    case 2:
      return factory2;
    case 3:
      return factory3;
    case 4:
      return factory4;
    case 5:
      return factory5;
    case 6:
      return factory6;
    case 7:
      return factory7;
    case 8:
      return factory8;
    case 9:
      return factory9;
    default:
      return nullptr;
  }
}

void BGMSoundManager::PlayTitle() {
  title->Play();
}

// Starts the track without stopping another one; callers that want a single track must stop the
// rest themselves.
void BGMSoundManager::PlayFactory(int track) {
  if (engine::AudioSource* s = Track(track)) s->Play();
}

void BGMSoundManager::StopFactory(int track) {
  if (engine::AudioSource* s = Track(track)) s->Stop();
}

void BGMSoundManager::StopAllSound() {
  title->Stop();
  for (int t = 1; t <= kTracks; ++t) StopFactory(t);
}

// Muting leaves playback alone, so a muted source is neither stopped nor restarted here. Unwired
// factory tracks are skipped, but the title must be wired.
void BGMSoundManager::SetAllMute(bool mute) {
  title->SetMute(mute);
  for (int t = 1; t <= kTracks; ++t)
    if (engine::AudioSource* s = Track(t)) s->SetMute(mute);
}

void BGMSoundManager::Mute() {
  SetAllMute(true);
}

void BGMSoundManager::UnMute() {
  SetAllMute(false);
}

// Hands over `instance` rather than this object, so a second manager's update also acts on the
// registered one.
void BGMSoundManager::Update() {
  ApplyMuteFlag(db->bmute, instance, *soundOn, *soundOff);
}
