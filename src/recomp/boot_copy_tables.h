#pragma once
#include <array>
#include <cstdint>

// Game data that the boot copies place in memory: the 530 words the cartridge holds at
// 0x083F752C (the CpuSet copy) and the 1,024-byte boot table.
extern const std::array<uint32_t, 530> kCpuSetBootWords;
extern const std::array<uint8_t, 1024> kBootTableBytes;
