#pragma once

#include <string>

#include "engine/Resources.h"

// The built look of each product's factory sites, drawn by code: a building of the
// product's industry (sawmill, quarry, kiln, mine, smelter, workshop, chemical works,
// refinery, clean room, drafting office) in the product's colours, with the product's
// short label on its sign. Paths "Building/site1" .. "Building/site38".
inline constexpr int kSiteArtProducts = 38;

std::string SiteArtPath(int product);
// The industry a product's sites belong to (0 .. kIndustries - 1).
inline constexpr int kIndustries = 10;
int SiteIndustry(int product);
// The look of product `product` (1..38); 128 wide, 160 high for the late products'
// bigger plants, 128 otherwise.
engine::Sprite MakeSiteArt(int product);
void RegisterSiteArt(engine::Resources& res);
