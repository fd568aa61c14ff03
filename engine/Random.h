#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = std::random_device{}()) : gen_(seed) {}
  void Seed(std::uint64_t seed) { gen_.seed(seed); }
  // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);

 private:
  std::mt19937_64 gen_;
};

}  // namespace engine
