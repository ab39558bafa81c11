#pragma once
#include <cstdint>

// 5x7 glyphs for the codes 32 to 127, five column bytes each (left to right); bit r of a
// column byte is row r from the top, bit 7 unused. Only '!' to 'Z' have ink: the space,
// lower-case letters and the rest from '[' on are blank.
extern const uint8_t font_5x7[96][5];
