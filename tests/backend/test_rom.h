#pragma once
// A tiny cartridge for tests that need a running core: valid header, then ARM code that sets a red
// backdrop, turns the PSG on with a steady tone, places OAM entry 0 and loops forever writing an
// iteration counter (IWRAM +0, EWRAM +0, SRAM byte 0), the key register (IWRAM +4) and a marker
// byte (IWRAM +8) that an IPS patch can change.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_support.h"

namespace kqtest::rom {

inline constexpr uint32_t kIwram = 0x03000000;
inline constexpr uint32_t kCounterAddr = kIwram;
inline constexpr uint32_t kKeysAddr = kIwram + 4;
inline constexpr uint32_t kMarkerAddr = kIwram + 8;
inline constexpr uint32_t kSramAddr = 0x0E000000;
inline constexpr uint8_t kMarker = 0x11;
inline constexpr uint16_t kDispcnt = 0x0100;
inline constexpr size_t kRomSize = 0x400;
inline constexpr int kOamY = 40, kOamX = 50, kOamTile = 5;

// ARM encodings (condition "always").
inline uint32_t imm(uint32_t v) {
    for (uint32_t rot = 0; rot < 16; ++rot) {
        const uint32_t r = rot == 0 ? v : (v << (2 * rot)) | (v >> (32 - 2 * rot));
        if (r < 256) return (rot << 8) | r;
    }
    throw std::logic_error("immediate not encodable");
}
inline uint32_t mov(int rd, uint32_t v) { return 0xE3A00000u | (rd << 12) | imm(v); }
inline uint32_t orr(int rd, int rn, uint32_t v) { return 0xE3800000u | (rn << 16) | (rd << 12) | imm(v); }
inline uint32_t add(int rd, int rn, uint32_t v) { return 0xE2800000u | (rn << 16) | (rd << 12) | imm(v); }
inline uint32_t str(int rd, int rn, uint32_t off) { return 0xE5800000u | (rn << 16) | (rd << 12) | off; }
inline uint32_t strb(int rd, int rn, uint32_t off) { return 0xE5C00000u | (rn << 16) | (rd << 12) | off; }
inline uint32_t strh(int rd, int rn, uint32_t off) {
    return 0xE1C000B0u | (rn << 16) | (rd << 12) | ((off >> 4) << 8) | (off & 0xF);
}
inline uint32_t ldrh(int rd, int rn, uint32_t off) {
    return 0xE1D000B0u | (rn << 16) | (rd << 12) | ((off >> 4) << 8) | (off & 0xF);
}
inline uint32_t branch(uint32_t from, uint32_t to) { return 0xEA000000u | (((to - from - 8) >> 2) & 0xFFFFFF); }

struct Built {
    std::vector<uint8_t> bytes;
    size_t marker_offset = 0;  // file offset of the marker's immediate byte
};

inline Built build() {
    Built out;
    out.bytes = make_rom("KQTEST", "KQTT", 0, kRomSize);
    std::vector<uint32_t> code = {
        mov(0, 0x04000000),
        mov(1, kDispcnt), strh(1, 0, 0x00),                       // DISPCNT: mode 0, BG0
        mov(8, 0x05000000), mov(1, 0x1F), strh(1, 8, 0),          // backdrop red
        mov(1, 0x80), strh(1, 0, 0x84),                           // SOUNDCNT_X: on
        mov(1, 0x77), orr(1, 1, 0xFF00), strh(1, 0, 0x80),        // SOUNDCNT_L: all PSG, full
        mov(1, 2), strh(1, 0, 0x82),                              // SOUNDCNT_H: PSG 100%
        mov(1, 0x80), orr(1, 1, 0xF000), strh(1, 0, 0x68),        // SOUND2CNT_L: duty 1/2, vol 15
        mov(1, 0x8000), orr(1, 1, 0x400), strh(1, 0, 0x6C),       // SOUND2CNT_H: start tone
        mov(4, 0x07000000),
        mov(1, kOamY), strh(1, 4, 0), mov(1, kOamX), strh(1, 4, 2), mov(1, kOamTile), strh(1, 4, 4),
        mov(2, kIwram), mov(7, 0x02000000), mov(5, kSramAddr),
        mov(6, 0x04000000), orr(6, 6, 0x130),                     // KEYINPUT
        mov(1, kMarker), strb(1, 2, 8),                           // marker (patched by tests)
        mov(3, 0),
    };
    const size_t marker_index = code.size() - 3;  // "mov r1, #marker"
    const size_t loop_index = code.size();
    code.insert(code.end(), {add(3, 3, 1), str(3, 2, 0), str(3, 7, 0), ldrh(1, 6, 0), strh(1, 2, 4),
                             strb(3, 5, 0)});
    const uint32_t base = 0xC0;
    code.push_back(branch(base + 4 * static_cast<uint32_t>(code.size()), base + 4 * static_cast<uint32_t>(loop_index)));

    const uint32_t entry = branch(0, base);
    for (int i = 0; i < 4; ++i) out.bytes[i] = static_cast<uint8_t>(entry >> (8 * i));
    for (size_t n = 0; n < code.size(); ++n)
        for (int i = 0; i < 4; ++i) out.bytes[base + 4 * n + i] = static_cast<uint8_t>(code[n] >> (8 * i));
    out.marker_offset = base + 4 * marker_index;  // the instruction's low byte is the immediate
    return out;
}

inline std::string write(const std::string& path) {
    write_file(path, build().bytes);
    return path;
}

}  // namespace kqtest::rom
