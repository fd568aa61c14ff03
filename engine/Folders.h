#pragma once

#include <filesystem>
#include <string>

namespace engine {

// Makes the missing folders of `dir`, each 0700 (readable only by their owner); an
// existing folder is left as it is. Empty on success, else what went wrong.
std::string MakePrivateFolders(const std::filesystem::path& dir);

}  // namespace engine
