/*
 * Expands compact table rows into full site settings, one for each row and in the same order.
 */
#include "sites/SiteRow.h"

#include <string>

namespace {

FactorySiteConfig Config(const SiteRow& r) {
  FactorySiteConfig c;
  // Product 3, copy 2 gives "Factory3_2".
  c.className = "Factory" + std::to_string(r.makeitem) + "_" + std::to_string(r.copy);
  c.makeitem = r.makeitem;
  c.copy = r.copy;
  c.dbNum = FactorySiteConfig::DbNum(r.makeitem, r.copy);
  c.buildCount1 = r.x;
  c.buildCount2 = r.y;
  c.buildCoins = r.z;
  c.tallFromScene = r.tall == SiteRow::kScene;
  // The marker -1 is not a height, so it becomes 0 and `tallFromScene` carries the meaning.
  c.tall = c.tallFromScene ? 0 : r.tall;
  c.musicTrack = r.track;
  // Flags are separate bits, so one row can set both.
  c.alwaysBuilt = (r.flags & SiteRow::kAlwaysBuilt) != 0;
  c.closingSite = (r.flags & SiteRow::kClosing) != 0;
  return c;
}

}  // namespace

std::vector<FactorySiteConfig> SiteConfigs(std::span<const SiteRow> rows) {
  std::vector<FactorySiteConfig> out;
  out.reserve(rows.size());
  for (const SiteRow& r : rows) out.push_back(Config(r));
  return out;
}
