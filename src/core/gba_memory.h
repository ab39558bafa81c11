#pragma once
#include <cstdint>

// Guest addresses the program reads or writes, defined once.
inline constexpr uint32_t kIwramBase = 0x03000000;
inline constexpr uint32_t kRegDispcnt = 0x04000000;  // display control
inline constexpr uint32_t kRegBg2cnt = 0x0400000C;   // BG2 control
inline constexpr uint32_t kRegBg2hofs = 0x04000018;  // BG2 horizontal scroll
inline constexpr uint32_t kRegBg2vofs = 0x0400001A;  // BG2 vertical scroll
inline constexpr uint32_t kGameAudioLevelAddress = 0x03003700;  // the game's volume byte (low five bits)
