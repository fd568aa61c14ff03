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
#include <string_view>
#include <vector>

#include "app/GameSession.h"
#include "engine/Log.h"
#include "scene/ArtCache.h"

namespace {
// The stored keys in table order; the texts are the ones listed in kTexts.
const char* kKeys[] = {
    "maxId",         "play",     "award",    "awardCount", "awardTime",  "tutorialCount", "endCount",    "quest1_1",
    "quest2_1",      "quest2_2", "quest3_1", "quest3_2",   "quest3_3",   "quest4_1",      "quest4_2",    "quest4_3",
    "count1_1",      "count2_1", "count2_2", "count3_1",   "count3_2",   "count3_3",      "count4_1",    "count4_2",
    "count4_3",      "build",    "money",    "cash",       "reduceTime", "sellPrice",     "package_Ads", "allMoney",
    "allProduction", "score",    "xrow",     "yrow",       "all",        "size",          "bmute",       "smute",
    "item",          "count",    "fcount",   "work",       "locks",      "goods",         "times"};
const std::string_view kTexts[] = {"awardTime", "item", "count", "fcount", "work", "locks", "goods", "times"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = (engine::Log::SetQuiet(true), ArtCache::UseEmptyArt(true), true);
  (void)once;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  engine::MemoryPreferences save;
  std::string line;
  for (const char* key : kKeys) {
    if (!std::getline(in, line)) break;
    if (std::find(std::begin(kTexts), std::end(kTexts), key) != std::end(kTexts)) {
      save.SetString(key, line);
    } else {
      long long v = std::strtoll(line.c_str(), nullptr, 10);
      save.SetInt(key, static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)));
    }
  }
  GameSession::Config config;
  config.initialValues = &save;
  GameSession session(std::move(config));
  for (int f = 0; f < 60; ++f) session.engine().Frame(1.0 / 60);
  return 0;
}
