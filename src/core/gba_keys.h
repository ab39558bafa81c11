#pragma once
#include <cstdint>

// Console keys, one bit each in KEYINPUT order: A, B, Select, Start, Right, Left, Up, Down, R, L.
using GbaKeys = uint16_t;

// The console key bits, defined once.
namespace gba_key {
inline constexpr GbaKeys kA = 1u << 0, kB = 1u << 1, kSelect = 1u << 2, kStart = 1u << 3;
inline constexpr GbaKeys kRight = 1u << 4, kLeft = 1u << 5, kUp = 1u << 6, kDown = 1u << 7;
inline constexpr GbaKeys kR = 1u << 8, kL = 1u << 9;
inline constexpr GbaKeys kDpad = kRight | kLeft | kUp | kDown;
inline constexpr int kCount = 10;  // bit i is binding row i
}  // namespace gba_key
