#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Sharper 16x16 glyphs for the game's 8x8 text tiles, drawn over the doubled picture.
// A pack is a tiles.ini ([Pack] entry1..entry512 = "<signature>,<file.bmp>") beside one
// 16x16 24-bit BMP per glyph. Packs are made by a separate capture tool; this program only reads them.

// 16 rows of 16 bytes, top row first; 0xFF marks ink, 0 a pixel left alone.
using HdGlyphMask = std::array<uint8_t, 256>;

struct HdTextPack {
    bool loaded = false;  // a tiles.ini was read (even one without a glyph)
    std::unordered_map<uint64_t, HdGlyphMask> glyphs;

    // Replaces the contents with the pack at `tiles_ini_path`. False (pack empty, not loaded,
    // nothing printed, `error` saying why) when tiles.ini cannot be read. A glyph file that cannot be read, is not a
    // regular file, fails the BMP checks, or is named by an absolute path or one with a ".."
    // component is skipped with a line on standard error; the count of glyph files read goes
    // to standard output.
    bool load(const std::string& tiles_ini_path);
    bool load(const std::string& tiles_ini_path, std::string& error);
    // The mask stored under `signature`, or null.
    const HdGlyphMask* find(uint64_t signature) const;
};

// Colour-independent hash of an 8x8 tile's shape; `pixels` holds its 64 pixels (0xAARRGGBB), rows from the top.
uint64_t hd_tile_signature(const uint32_t* pixels);

// Paints, for every whole 8x8 tile of the source whose signature is in the pack, its glyph
// in the tile's ink colour over the doubled image `dst` (rows `dst_width` pixels apart,
// `dst_height` rows). Nothing is written outside dst_width x dst_height. Returns the tiles painted.
int32_t compose_hd_text(const uint32_t* src, int32_t width, int32_t height, uint32_t* dst, int32_t dst_width,
                        int32_t dst_height, const HdTextPack& pack);

// The HD picture of a frame: `out` becomes the frame doubled by pixel repetition
// (2 x width by 2 x height) with the pack's glyphs painted over it. Leaves `out` alone and
// returns false when the pack is not loaded or the frame is empty.
bool build_hd_picture(const uint32_t* frame, int32_t width, int32_t height, const HdTextPack& pack,
                      std::vector<uint32_t>& out);
