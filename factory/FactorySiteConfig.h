#pragma once

#include <string>

// The row that makes a factory site what it is. Fixed when the site is created.
struct FactorySiteConfig {
  // "Factory" + product id + "_" + copy: the site's component name in paths and logs.
  std::string className;
  int makeitem = 0;
  int copy = 0;
  int dbNum = 0;
  // Build cost: units of build material 1 and 2, and coins.
  int buildCount1 = 0;
  int buildCount2 = 0;
  int buildCoins = 0;
  // Local height of the built building; unused when `tallFromScene` is set.
  int tall = 0;
  int musicTrack = 1;
  // The start step reads the height from the building's own local y.
  bool tallFromScene = false;
  // Marked built at every start; costs nothing.
  bool alwaysBuilt = false;
  // Each collected unit adds to the score; the first one ever shows the closing message.
  bool closingSite = false;

  // The site slot of copy `copy` of product `makeitem` in the per-site arrays.
  static constexpr int DbNum(int makeitem, int copy) { return 4 * (makeitem - 1) + copy; }
};
