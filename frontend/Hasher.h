#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace frontend {

// A fingerprint of values, taken eight bytes at a time: each step (xor, an odd multiplier,
// a rotation) is one to one, so a change of a single value always changes the result.
struct Hasher {
  std::uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (; n >= 8; b += 8, n -= 8) {
      std::uint64_t w;
      std::memcpy(&w, b, 8);
      Mix(w);
    }
    if (n) {
      std::uint64_t w = 0;
      std::memcpy(&w, b, n);
      Mix(w ^ (std::uint64_t(n) << 59));
    }
  }
  template <class T>
  void Add(const T& v) {
    Bytes(&v, sizeof v);
  }

 private:
  void Mix(std::uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h = (h << 27) | (h >> 37);
  }
};

}  // namespace frontend
