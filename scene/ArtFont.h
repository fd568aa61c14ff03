#pragma once

#include <array>
#include <cstdint>

// The tiny pixel font of the icon labels: 5 columns by 7 rows a glyph, the top row
// first, bit 4 the left column. Letters are upper case; an unknown character is blank.
constexpr int kArtFontWidth = 5;
constexpr int kArtFontHeight = 7;
const std::array<std::uint8_t, 7>& ArtGlyph(char c);
