#pragma once
#include <cstdint>

// One decoded OAM entry. The default value is the empty sprite.
struct OamSprite {
    int32_t x = 0;
    int32_t y = 0;
    int32_t tile = 0;
    int32_t palette = 0;
    int32_t priority = 0;
    int32_t width = 8;   // pixels
    int32_t height = 8;  // pixels
    bool visible = false;
};

// Decodes entry 0..127 of the 1,024 OAM bytes; the empty sprite for null bytes or a larger index.
OamSprite decode_oam_entry(const uint8_t* oam, int32_t index);
