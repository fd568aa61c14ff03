#include "sites/SiteRows5to38.h"

#include <algorithm>

#include "sites/SiteRow.h"
#include "sites/SiteRows1to4.h"

namespace {

constexpr int kScene = SiteRow::kScene;
using enum SiteRow::Flags;

// x counts the product's build material 1, y its build material 2 (the catalogue names
// both), z the coins.
constexpr SiteRow kRows[] = {
    // Iron Ore, Copper Ore, Iron, Copper: Stone and Plywood.
    {5, 1, 25, 25, 25, 747, 2, kNone},
    {5, 2, 50, 50, 50, 747, 2, kNone},
    {5, 3, 75, 75, 75, 747, 2, kNone},
    {5, 4, 100, 100, 100, 747, 2, kNone},
    {6, 1, 25, 25, 25, 747, 2, kNone},
    {6, 2, 50, 50, 50, 747, 2, kNone},
    {6, 3, 75, 75, 75, 747, 2, kNone},
    {6, 4, 100, 100, 100, 747, 2, kNone},
    {7, 1, 25, 25, 25, 747, 4, kNone},
    {7, 2, 50, 50, 50, 747, 4, kNone},
    {7, 3, 75, 75, 75, 747, 4, kNone},
    {7, 4, 100, 100, 100, 747, 4, kNone},
    {8, 1, 25, 25, 25, 747, 4, kNone},
    {8, 2, 50, 50, 50, 747, 4, kNone},
    {8, 3, 75, 75, 75, 747, 4, kNone},
    {8, 4, 100, 100, 100, 747, 4, kNone},
    // Copper Nail, Iron Sawtooth, lithium: Iron and Plywood; Battery: Iron and
    // Reinforced Plywood.
    {9, 1, 10, 25, 25, 728, 5, kNone},
    {9, 2, 20, 50, 50, 728, 5, kNone},
    {9, 3, 30, 75, 75, 728, 5, kNone},
    {9, 4, 40, 100, 100, 728, 5, kNone},
    {10, 1, 10, 25, 25, 728, 5, kNone},
    {10, 2, 20, 50, 50, 728, 5, kNone},
    {10, 3, 30, 75, 75, 728, 5, kNone},
    {10, 4, 40, 100, 100, 728, 5, kNone},
    {11, 1, 15, 15, 30, 728, 6, kNone},
    {11, 2, 30, 30, 60, 728, 6, kNone},
    {11, 3, 45, 45, 90, 728, 6, kNone},
    {11, 4, 60, 60, 120, 728, 6, kNone},
    {12, 1, 15, 15, 30, 728, 5, kNone},
    {12, 2, 30, 30, 60, 728, 5, kNone},
    {12, 3, 45, 45, 90, 728, 5, kNone},
    {12, 4, 60, 60, 120, 728, 5, kNone},
    // Rebar: Iron and Brick; Silver Ore, Gold Ore, Silver: Rebar and Reinforced Plywood,
    // Brick or Copper Screw.
    {13, 1, 15, 15, 30, 728, 7, kNone},
    {13, 2, 30, 30, 60, 728, 7, kNone},
    {13, 3, 45, 45, 90, 728, 7, kNone},
    {13, 4, 60, 60, 120, 728, 7, kNone},
    {14, 1, 15, 15, 30, 747, 2, kNone},
    {14, 2, 30, 30, 60, 747, 2, kNone},
    {14, 3, 45, 45, 90, 747, 2, kNone},
    {14, 4, 60, 60, 120, 747, 2, kNone},
    {15, 1, 15, 15, 30, 747, 2, kNone},
    {15, 2, 30, 30, 60, 747, 2, kNone},
    {15, 3, 45, 45, 90, 747, 2, kNone},
    {15, 4, 60, 60, 120, 747, 2, kNone},
    {16, 1, 15, 15, 30, 747, 2, kNone},
    {16, 2, 30, 30, 60, 747, 2, kNone},
    {16, 3, 45, 45, 90, 747, 2, kNone},
    {16, 4, 60, 60, 120, 747, 2, kNone},
    // Gold, Semiconductor, Petroleum, Plastic: Rebar and Copper Screw; Copper Screw: Iron
    // and Plywood.
    {17, 1, 15, 15, 30, 747, 2, kNone},
    {17, 2, 30, 30, 60, 747, 2, kNone},
    {17, 3, 45, 45, 90, 747, 2, kNone},
    {17, 4, 60, 60, 120, 747, 2, kNone},
    {18, 1, 15, 15, 30, 728, 8, kNone},
    {19, 1, 10, 25, 25, 728, 5, kNone},
    {19, 2, 20, 50, 50, 728, 5, kNone},
    {19, 3, 30, 75, 75, 728, 5, kNone},
    {19, 4, 40, 100, 100, 728, 5, kNone},
    {20, 1, 15, 15, 30, 747, 3, kNone},
    {20, 2, 30, 30, 60, 747, 3, kNone},
    {21, 1, 15, 15, 30, 728, 9, kNone},
    {21, 2, 30, 30, 60, 728, 9, kNone},
    // Reinforced Plywood: Wood and Plywood; Brick: Stone and Plywood; Iron Screw: Iron and
    // Plywood.
    {22, 1, 25, 25, 25, 728, 1, kNone},
    {22, 2, 50, 50, 50, 728, 1, kNone},
    {22, 3, 75, 75, 75, 728, 1, kNone},
    {22, 4, 100, 100, 100, 728, 1, kNone},
    {23, 1, 25, 25, 25, 747, 2, kNone},
    {23, 2, 50, 50, 50, 747, 2, kNone},
    {23, 3, 75, 75, 75, 747, 2, kNone},
    {23, 4, 100, 100, 100, 747, 2, kNone},
    {24, 1, 15, 15, 30, kScene, 5, kNone},
    {24, 2, 30, 30, 60, kScene, 5, kNone},
    // Nickel: Reinforced Plywood and Brick; Specialty Steel: Plastic alone; High Capacity
    // Battery and Semiconductor Chip: Plastic and Specialty Steel.
    {25, 1, 15, 15, 30, kScene, 6, kNone},
    {25, 2, 30, 30, 60, kScene, 6, kNone},
    {26, 1, 15, 0, 100, kScene, 4, kNone},
    {27, 1, 15, 15, 100, kScene, 9, kNone},
    {28, 1, 15, 15, 100, kScene, 9, kNone},
    // Gear: Copper and Reinforced Plywood; Prepreg: Reinforced Plywood and Brick; Tool:
    // Plastic and Specialty Steel; CPU, RAM, SSD: Tool and their own drawings; Computer:
    // Tool and High Capacity Battery; the drawings: Drawing Factory Parts alone.
    {29, 1, 15, 15, 30, kScene, 7, kNone},
    {29, 2, 30, 30, 60, kScene, 7, kNone},
    {30, 1, 15, 15, 30, kScene, 5, kNone},
    {31, 1, 15, 15, 100, kScene, 9, kNone},
    {32, 1, 15, 1, 500, kScene, 8, kNone},
    {33, 1, 15, 1, 500, kScene, 8, kNone},
    {34, 1, 15, 1, 500, kScene, 8, kNone},
    {35, 1, 15, 2, 500, kScene, 9, kClosing},
    {36, 1, 1, 0, 500, kScene, 5, kNone},
    {37, 1, 1, 0, 500, kScene, 5, kNone},
    {38, 1, 1, 0, 500, kScene, 5, kNone},
};

}  // namespace

const std::vector<FactorySiteConfig>& SiteRows5to38() {
  static const std::vector<FactorySiteConfig> rows = SiteConfigs(kRows);
  return rows;
}

const std::vector<FactorySiteConfig>& AllSiteRows() {
  static const std::vector<FactorySiteConfig> rows = [] {
    std::vector<FactorySiteConfig> out = SiteRows1to4();
    const auto& rest = SiteRows5to38();
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
  }();
  return rows;
}

bool IsSiteSlot(int dbNum) {
  const auto& rows = AllSiteRows();
  return std::any_of(rows.begin(), rows.end(), [dbNum](const FactorySiteConfig& r) { return r.dbNum == dbNum; });
}
