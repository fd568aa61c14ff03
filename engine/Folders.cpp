#include "engine/Folders.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

std::string MakePrivateFolders(const fs::path& dir) {
  if (dir.empty()) return {};
  std::vector<fs::path> missing;
  for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
    std::error_code ec;
    if (fs::exists(p, ec)) break;
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
      return fmt::format("cannot create folder {}: {}", it->string(), std::strerror(errno));
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return fmt::format("{} is not a folder", dir.string());
  return {};
}

}  // namespace engine
