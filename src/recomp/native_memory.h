#pragma once
#include <array>
#include <cstdint>

// Byte image of the console's memory map for the generated blocks. Writing an IO register
// only stores it: no DMA, timer, interrupt, sound or video hardware runs.
struct NativeMemory {
    std::array<uint8_t, 16 * 1024> bios{};
    std::array<uint8_t, 256 * 1024> ewram{};
    std::array<uint8_t, 32 * 1024> iwram{};
    std::array<uint8_t, 1024> io{};
    std::array<uint8_t, 1024> palette{};
    std::array<uint8_t, 96 * 1024> vram{};
    std::array<uint8_t, 1024> oam{};
    std::array<uint8_t, 64 * 1024> backup{};
    bool flash_id_mode = false;
    const uint8_t* rom = nullptr;  // optional view, not owned
    uint64_t rom_size = 0;

    // Zeroed regions, the built-in BIOS image (bx lr fill, IRQ vector and stub) and the IO presets.
    NativeMemory();
    NativeMemory(const NativeMemory&) = delete;
    NativeMemory& operator=(const NativeMemory&) = delete;
};

// The bus. Unmapped reads give 0; writes to BIOS, ROM or unmapped addresses are dropped.
uint32_t native_read32(NativeMemory& memory, uint32_t address);
uint16_t native_read16(NativeMemory& memory, uint32_t address);
uint8_t native_read8(NativeMemory& memory, uint32_t address);
void native_write8(NativeMemory& memory, uint32_t address, uint8_t value);
void native_write16(NativeMemory& memory, uint32_t address, uint16_t value);
void native_write32(NativeMemory& memory, uint32_t address, uint32_t value);
