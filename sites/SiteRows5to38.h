#pragma once

#include <vector>

#include "factory/FactorySiteConfig.h"

// The 87 sites of the products 5 to 38, in slot order: four copies of the early
// products, two or one of the later ones; the Computer site closes the game.
const std::vector<FactorySiteConfig>& SiteRows5to38();

// Every site of the town, in slot order: the rows of 1 to 4 and of 5 to 38.
const std::vector<FactorySiteConfig>& AllSiteRows();

// True when `dbNum` is the slot of one of the sites above.
bool IsSiteSlot(int dbNum);
