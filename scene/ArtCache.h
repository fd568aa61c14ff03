#pragma once

#include <string>
#include <string_view>

#include "engine/Resources.h"

// The game's art and sounds kept on disk between starts: drawing and synthesising them
// takes a few frames' time, reading them back a fraction of one. One file in the cache
// folder holds them all, named after a key that changes with everything that could make
// the generators draw differently (their version, their sources, the compiler and the
// maths library), so a file is either the pictures this program draws or is not used.
// The file is written whole and then renamed into place, mode 0600 in a 0700 folder; a
// missing, damaged or foreign file is drawn anew and written again, never a failure.
class ArtCache {
 public:
  // Bumped whenever a generator's output changes: old files are then not read.
  static constexpr int kGeneratorVersion = 1;

  enum class Outcome {
    Read,       // registered from the file
    Written,    // drawn and the file (re)written
    Generated,  // drawn; no file could be written (or no folder was given)
    Empty,      // every path with an empty picture or sound (UseEmptyArt)
  };

  // Registers every sprite of RegisterArt and every clip of RegisterSounds in `res`, from
  // `folder`'s file when it holds a good one, else drawn and written there. An empty
  // folder draws them and writes nothing.
  static Outcome Register(engine::Resources& res, const std::string& folder);

  // For a program that never shows a picture or plays a sound (the save-start fuzzer, which
  // starts thousands of games): from now on, Register adds every path with an empty
  // picture or sound, drawing and reading nothing. Process-wide.
  static void UseEmptyArt(bool on);

  // The key of this program's generators, 16 hex digits.
  static const std::string& Key();
  // The file's name inside the folder: "art-" and the key, ".bin".
  static std::string FileName();

  // The whole file for the art and sounds in `res` (every path the generators add).
  static std::string Encode(const engine::Resources& res);
  // Checks `bytes` whole and, only when all is good, adds its sprites and clips to `res`;
  // otherwise adds nothing and says why in `problem`.
  static bool Decode(std::string_view bytes, engine::Resources& res, std::string& problem);
};
