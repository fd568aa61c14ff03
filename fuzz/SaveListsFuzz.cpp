// Stored lists from a damaged or hand-edited save: parsed into arrays of the game's
// sizes without writing past them, then joined again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/SaveLists.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<int> stock(48), slots(189);
  SaveLists::ParseInts(text, stock);
  SaveLists::ParseInts(text, slots);
  std::vector<std::string> groups(189, SaveLists::kZeroRecord);
  SaveLists::ParseGroups(text, groups);
  SaveLists::JoinGroups(groups);
  SaveLists::JoinInts(stock);
  return 0;
}
