#pragma once

#include <vector>

#include "factory/FactorySiteConfig.h"

// The sixteen sites of Wood, Stone, Fire and Plywood, four copies each, in slot order.
const std::vector<FactorySiteConfig>& SiteRows1to4();
