// A save whose stored values are anything at all: the whole game starts on it and runs
// a second of frames. The input is split at newlines into the values of the stored
// keys in a fixed order (texts as given, integers parsed loosely).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "engine/Log.h"

namespace {
const char* kTexts[] = {"item", "count", "fcount", "work", "locks", "goods", "times", "awardTime"};
const char* kInts[] = {"play", "maxId", "xrow", "yrow", "size", "all", "money", "cash", "reduceTime",
                       "sellPrice", "tutorialCount", "build", "award", "awardCount", "endCount"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (engine::Log::SetQuiet(true), true);
  (void)quiet;
  std::vector<std::string> parts;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(in, line);) parts.push_back(line);
  engine::MemoryPreferences save;
  std::size_t i = 0;
  for (const char* key : kTexts)
    if (i < parts.size()) save.SetString(key, parts[i++]);
  for (const char* key : kInts)
    if (i < parts.size()) save.SetInt(key, static_cast<int>(std::strtol(parts[i++].c_str(), nullptr, 10)));
  GameSession::Config config;
  config.initialValues = &save;
  GameSession session(std::move(config));
  for (int f = 0; f < 60; ++f) session.engine().Frame(1.0 / 60);
  return 0;
}
