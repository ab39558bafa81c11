/*
 * Turns one 8-byte OAM entry into an OamSprite. It reads the entry's three little-endian 16-bit
 * attributes, takes position, tile, palette, priority and the hiding mode from their bit fields,
 * and looks width and height up in kSizes by the shape and size fields.
 */
#include "backend/oam_sprite.h"

namespace {

// Width and height by shape (rows) and size (columns); shape 3 is not a real shape and gives 8x8.
constexpr int32_t kSizes[4][4][2] = {
    {{8, 8}, {16, 16}, {32, 32}, {64, 64}},
    {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
    {{8, 16}, {8, 32}, {16, 32}, {32, 64}},
    {{8, 8}, {8, 8}, {8, 8}, {8, 8}},
};

}  // namespace

OamSprite decode_oam_entry(const uint8_t* oam, int32_t index) {
    OamSprite sprite;
    if (oam == nullptr || index < 0 || index > 127) return sprite;
    const uint8_t* e = oam + 8 * index;
    const uint32_t attr0 = e[0] | (e[1] << 8);
    const uint32_t attr1 = e[2] | (e[3] << 8);
    const uint32_t attr2 = e[4] | (e[5] << 8);

    sprite.y = static_cast<int32_t>(attr0 & 0xFF);
    // A value of 2 in bits 8-9 is the only one read as hidden.
    sprite.visible = ((attr0 >> 8) & 3) != 2;
    const int32_t x9 = static_cast<int32_t>(attr1 & 0x1FF);
    // X is a 9-bit two's complement value: 0x1F0 (496) becomes 496 - 512 = -16.
    sprite.x = x9 >= 256 ? x9 - 512 : x9;
    sprite.tile = static_cast<int32_t>(attr2 & 0x3FF);
    sprite.priority = static_cast<int32_t>((attr2 >> 10) & 3);
    sprite.palette = static_cast<int32_t>((attr2 >> 12) & 0xF);
    const uint32_t shape = (attr0 >> 14) & 3;
    const uint32_t size = (attr1 >> 14) & 3;
    sprite.width = kSizes[shape][size][0];
    sprite.height = kSizes[shape][size][1];
    return sprite;
}
