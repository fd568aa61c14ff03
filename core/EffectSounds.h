#pragma once

// The one-shot effects the game's rules ask for. The effects manager implements it; the
// scene wires it into the game manager, where the town's components find it.
class EffectSounds {
 public:
  virtual void PlayClick() = 0;
  virtual void PlayLightClick() = 0;
  virtual void PlayCoin() = 0;

 protected:
  ~EffectSounds() = default;
};
