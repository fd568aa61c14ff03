#pragma once

#include <span>
#include <vector>

#include "factory/FactorySiteConfig.h"

// One factory site as its table writes it: the product and copy, the build cost (units of
// build material 1 and 2, which the catalogue names, and coins), the built height, the
// music track and the flags below.
struct SiteRow {
  // A built height read from the building's place in the scene.
  static constexpr int kScene = -1;
  enum Flags { kNone = 0, kClosing = 1, kAlwaysBuilt = 2 };

  // `x`, `y`, `z` are the table's columns: the build cost as the site takes it (buildCount1,
  // buildCount2, buildCoins).
  int makeitem, copy, x, y, z, tall, track, flags;
};

// The sites of `rows`, in the same order.
std::vector<FactorySiteConfig> SiteConfigs(std::span<const SiteRow> rows);
