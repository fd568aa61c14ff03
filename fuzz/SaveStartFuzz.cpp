// A save whose stored values are anything at all: the whole game starts on it and runs
// a second of frames. The input holds one stored value a line, for every stored key in
// the save table's order (texts as given, integers parsed loosely and clamped); missing
// lines leave their keys out. The seeds in fuzz/seeds/SaveStartFuzz are real saves: a
// fresh one, one in the middle of a game and one at its end. Nothing is shown or heard, so
// the art and sounds are registered empty (every path the game looks up is there): drawing
// them took nearly all of a start's time.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/GameSession.h"
#include "core/Database.h"
#include "engine/Log.h"
#include "scene/ArtCache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = (engine::Log::SetQuiet(true), ArtCache::UseEmptyArt(true), true);
  (void)once;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  engine::MemoryPreferences save;
  std::string line;
  for (const Database::Key& key : Database::Keys()) {
    if (!std::getline(in, line)) break;
    if (key.IsText()) {
      save.SetString(key.name, line);
    } else {
      long long v = std::strtoll(line.c_str(), nullptr, 10);
      save.SetInt(key.name, static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)));
    }
  }
  GameSession::Config config;
  config.initialValues = &save;
  GameSession session(std::move(config));
  for (int f = 0; f < 60; ++f) session.engine().Frame(1.0 / 60);
  return 0;
}
