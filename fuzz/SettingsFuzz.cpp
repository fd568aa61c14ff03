// Settings files: any text gives settings or a clear error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Settings.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (engine::Log::SetQuiet(true), true);
  (void)quiet;
  Settings s;
  Settings::LoadResult r = s.Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.toml");
  if (!r.ok && r.error.empty()) __builtin_trap();  // an error must say what is wrong
  return 0;
}
