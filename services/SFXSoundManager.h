/*
 * Declares a component that plays effects on request and follows a stored mute flag. The public
 * play methods pass their clip to the private Play, while the frame update reads the flag from the
 * database and switches both the source and the two buttons.
 */
#pragma once

#include "core/EffectSounds.h"
#include "engine/Component.h"

namespace engine {
class AudioSource;
class GameObject;
struct AudioClip;
}  // namespace engine
class Database;

// The six one-shot effects through one source; applies the effects switch every frame.
class SFXSoundManager : public engine::ComponentOf<SFXSoundManager>, public EffectSounds {
 public:
  static constexpr const char* kType = "SFXSoundManager";

  SFXSoundManager();
  // Written out because a copy must not take over the original's audio source.
  SFXSoundManager(const SFXSoundManager& other);
  ~SFXSoundManager() override;

  // Taken from the manager's own object at start.
  engine::AudioSource* myAudio = nullptr;
  // The clips are optional: one left null makes its effect silent.
  const engine::AudioClip* make = nullptr;
  const engine::AudioClip* collect = nullptr;
  const engine::AudioClip* click = nullptr;
  const engine::AudioClip* lightclick = nullptr;
  const engine::AudioClip* coin = nullptr;
  const engine::AudioClip* build = nullptr;
  Database* db = nullptr;
  // Both buttons and `db` are dereferenced every frame, so they must be set before the first
  // Update.
  engine::GameObject* soundOn = nullptr;
  engine::GameObject* soundOff = nullptr;

  // Null until a manager wakes and again once that manager is destroyed.
  static SFXSoundManager* instance;

  void Wires(engine::WireCheck& check) const override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void PlayMake();
  void PlayCollect();
  void PlayClick() override;
  void PlayLightClick() override;
  void PlayCoin() override;
  void PlayBuild();
  void Mute();
  void UnMute();

 private:
  void Play(const engine::AudioClip* clip);
};
