#include "sites/SiteRows1to4.h"

namespace {

FactorySiteConfig Row(int makeitem, int copy, int x, int y, int z, int tall, int track) {
  FactorySiteConfig r;
  r.className = "Factory" + std::to_string(makeitem) + "_" + std::to_string(copy);
  r.makeitem = makeitem;
  r.copy = copy;
  r.dbNum = FactorySiteConfig::DbNum(makeitem, copy);
  r.x = x;
  r.y = y;
  r.z = z;
  r.tall = tall;
  r.musicTrack = track;
  return r;
}

std::vector<FactorySiteConfig> MakeRows() {
  // Wood (1) and Stone (2) are built with Wood, Fire (3) with Wood and Stone, Plywood (4)
  // with Stone; the catalogue names the materials, the row only counts them.
  FactorySiteConfig first = Row(1, 1, 0, 0, 0, 0, 1);
  first.alwaysBuilt = true;
  first.tallFromScene = true;
  return {
      first,
      Row(1, 2, 25, 0, 25, 747, 1),
      Row(1, 3, 75, 0, 75, 747, 1),
      Row(1, 4, 100, 0, 100, 747, 1),
      Row(2, 1, 10, 0, 10, 747, 2),
      Row(2, 2, 25, 0, 25, 747, 2),
      Row(2, 3, 50, 0, 50, 747, 2),
      Row(2, 4, 100, 0, 100, 747, 2),
      Row(3, 1, 25, 25, 25, 747, 3),
      Row(3, 2, 50, 50, 50, 747, 3),
      Row(3, 3, 75, 75, 75, 747, 3),
      Row(3, 4, 100, 100, 100, 747, 3),
      Row(4, 1, 25, 0, 25, 728, 1),
      Row(4, 2, 50, 0, 50, 728, 1),
      Row(4, 3, 75, 0, 75, 728, 1),
      Row(4, 4, 100, 0, 100, 728, 1),
  };
}

}  // namespace

const std::vector<FactorySiteConfig>& SiteRows1to4() {
  static const std::vector<FactorySiteConfig> rows = MakeRows();
  return rows;
}
