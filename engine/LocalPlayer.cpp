/*
 * Takes the player's name from the environment, cut before the check, so control characters past
 * byte 64 don't matter.
 */
#include "engine/LocalPlayer.h"

#include <cstdlib>

namespace engine {

std::string LocalPlayerName() {
  const char* user = std::getenv("USER");
  std::string name = user ? user : "";
  if (name.size() > 64) name.resize(64);
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "Player";
  }
  return name.empty() ? "Player" : name;
}

}  // namespace engine
