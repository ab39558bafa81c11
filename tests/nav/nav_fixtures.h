#pragma once
// Small builders shared by the navigation tests: GBA keys, OAM sprites, pointer samples.
#include <string>

#include "core/input_frame.h"
#include "fake_probe.h"

namespace navtest {

inline namespace keys {
inline constexpr GbaKeys kA = 0x001, kB = 0x002, kRight = 0x010, kLeft = 0x020, kUp = 0x040, kDown = 0x080;
}

// Writes OAM entry `index`: a square sprite (size 1 = 16x16) at (x, y).
inline void put_sprite(kqtest::FakeProbe& probe, int index, int x, int y, int tile, int palette, int size = 1) {
    const uint16_t attr0 = static_cast<uint16_t>(y & 0xFF);
    const uint16_t attr1 = static_cast<uint16_t>((x & 0x1FF) | (size << 14));
    const uint16_t attr2 = static_cast<uint16_t>((tile & 0x3FF) | (palette << 12));
    uint8_t* e = probe.oam_bytes.data() + 8 * index;
    e[0] = attr0 & 0xFF; e[1] = attr0 >> 8;
    e[2] = attr1 & 0xFF; e[3] = attr1 >> 8;
    e[4] = attr2 & 0xFF; e[5] = attr2 >> 8;
}

inline void hide_sprite(kqtest::FakeProbe& probe, int index) {
    uint8_t* e = probe.oam_bytes.data() + 8 * index;
    e[0] = 0; e[1] = 0x02;  // attr0 bits 8-9 = 2: disabled
}

// Every entry disabled, as a game with no sprites shown.
inline void blank_oam(kqtest::FakeProbe& probe) {
    for (int i = 0; i < 128; ++i) hide_sprite(probe, i);
}

// An input frame with one pointer sample inside the picture.
inline InputFrame pointer_at(int x, int y, bool moved) {
    InputFrame in;
    in.sample_count = 1;
    MouseSample& s = in.samples[0];
    s.present = 1;
    s.inside = 1;
    s.x = x;
    s.y = y;
    s.moved = moved ? 1 : 0;
    return in;
}

}  // namespace navtest
