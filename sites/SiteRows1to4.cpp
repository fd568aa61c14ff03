#include "sites/SiteRows1to4.h"

#include "sites/SiteRow.h"

namespace {

constexpr int kScene = SiteRow::kScene;
using enum SiteRow::Flags;

// Wood (1) and Stone (2) are built with Wood, Fire (3) with Wood and Stone, Plywood (4)
// with Stone; the catalogue names the materials, the row only counts them. The first Wood
// site stands built from the start, free.
constexpr SiteRow kRows[] = {
    {1, 1, 0, 0, 0, kScene, 1, kAlwaysBuilt}, {1, 2, 25, 0, 25, 747, 1, kNone},   {1, 3, 75, 0, 75, 747, 1, kNone},
    {1, 4, 100, 0, 100, 747, 1, kNone},       {2, 1, 10, 0, 10, 747, 2, kNone},   {2, 2, 25, 0, 25, 747, 2, kNone},
    {2, 3, 50, 0, 50, 747, 2, kNone},         {2, 4, 100, 0, 100, 747, 2, kNone}, {3, 1, 25, 25, 25, 747, 3, kNone},
    {3, 2, 50, 50, 50, 747, 3, kNone},        {3, 3, 75, 75, 75, 747, 3, kNone},  {3, 4, 100, 100, 100, 747, 3, kNone},
    {4, 1, 25, 0, 25, 728, 1, kNone},         {4, 2, 50, 0, 50, 728, 1, kNone},   {4, 3, 75, 0, 75, 728, 1, kNone},
    {4, 4, 100, 0, 100, 728, 1, kNone},
};

}  // namespace

const std::vector<FactorySiteConfig>& SiteRows1to4() {
  static const std::vector<FactorySiteConfig> rows = SiteConfigs(kRows);
  return rows;
}
