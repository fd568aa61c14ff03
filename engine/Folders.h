#pragma once

#include <filesystem>
#include <string>

namespace engine {

// Makes the missing folders of `dir`, each 0700 (readable only by their owner) whatever the
// umask. An existing folder is left as it is, except the game's own `factory-town`, which
// is made 0700 when it is a folder (not a link) of this user. Empty on success, else what
// went wrong.
std::string MakePrivateFolders(const std::filesystem::path& dir);

}  // namespace engine
