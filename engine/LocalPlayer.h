#pragma once

#include <string>

namespace engine {

// The name the local user signs in with: $USER (printable, at most 64 bytes) or "Player".
std::string LocalPlayerName();

}  // namespace engine
