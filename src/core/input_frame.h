#pragma once
#include <cstdint>

#include "core/gba_keys.h"

// The pointer at one poll, in console pixels.
struct MouseSample {
    uint8_t present = 0;       // 1 when the entry was written
    uint8_t inside = 0;        // the pointer lies on the console picture
    int32_t x = 0, y = 0;      // console pixel (0..239, 0..159); 0 when not inside
    uint8_t moved = 0;         // inside and at another pixel than the last inside sample (or the first)
    uint8_t held_left = 0, held_right = 0, held_middle = 0;
    uint8_t click_left = 0, click_right = 0, click_middle = 0;  // went down since the last sample, inside
    uint8_t double_click = 0;  // this left click completes a double click
    int32_t dx = 0, dy = 0;    // motion since the previous inside position while a button is held
};

// One pass of input.
struct InputFrame {
    GbaKeys keys = 0;
    uint16_t dpad_held = 0;  // D-pad bits (0xF0) held on the keyboard or the gamepad
    uint16_t hotkeys = 0;    // bit 0 rewind, bit 1 fast-forward, bit 2 undo
    MouseSample samples[4] = {};
    uint64_t sample_count = 0;
};

inline constexpr uint16_t kHotkeyRewind = 0x1;
inline constexpr uint16_t kHotkeyFastForward = 0x2;
inline constexpr uint16_t kHotkeyUndo = 0x4;
