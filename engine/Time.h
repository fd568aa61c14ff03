#pragma once

namespace engine {

// The frame's clocks. Game time advances by the real frame time times `timeScale`;
// a time scale of 0 stops the game (every game-time wait) while real time goes on.
struct Time {
  float timeScale = 1.0f;
  double deltaTime = 0;          // game seconds of this frame
  double unscaledDeltaTime = 0;  // real seconds of this frame
  double time = 0;               // game seconds since start
  double realtimeSinceStartup = 0;
  double fixedDeltaTime = 0.02;
  long long frameCount = 0;
};

}  // namespace engine
