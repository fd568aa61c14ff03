#include "engine/Folders.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The name of the game's own folder in the data, cache and settings homes.
constexpr const char* kGameFolder = "factory-town";

// Makes a folder of ours 0700: never a symlink's target, nor one another user owns.
void Tighten(const fs::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0700)
    ::chmod(dir.c_str(), 0700);
}

}  // namespace

std::string MakePrivateFolders(const fs::path& dir) {
  if (dir.empty()) return {};
  std::vector<fs::path> missing;
  for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
    std::error_code ec;
    if (fs::exists(p, ec)) break;
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;  // made meanwhile by another: not ours to change
      return fmt::format("cannot create folder {}: {}", it->string(), std::strerror(errno));
    }
    // mkdir's mode passes through the umask, which may take even the owner's rights.
    ::chmod(it->c_str(), 0700);
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return fmt::format("{} is not a folder", dir.string());
  // The game's own folder is tightened whatever an earlier run or another program left; a
  // folder the player named for the save is theirs.
  if (dir.filename() == kGameFolder) Tighten(dir);
  return {};
}

}  // namespace engine
