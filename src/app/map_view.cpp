/*
 * Decides from I/O registers and IWRAM bytes whether the map screen is showing, and converts the
 * core's pixels into 0x00RRGGBB words.
 */
#include "app/map_view.h"

#include "backend/probe_backend.h"

bool compute_map_view(kq::ProbeBackend& probe, uint32_t x_addr, uint32_t y_addr) {
    if (x_addr == 0 || y_addr == 0) return false;
    const uint32_t dispcnt = probe.read16(kRegDispcnt) & 0xFFFF;
    if ((dispcnt & 0x7) != 0 || (dispcnt & 0x400) == 0) return false;
    if ((probe.read16(kRegBg2cnt) & 0xFFFF) == 0) return false;
    size_t size = 0;
    const uint8_t* iwram = probe.iwram(size);
    if (iwram == nullptr || size == 0) return false;
    if (x_addr < kIwramBase || y_addr < kIwramBase) return false;
    // The offsets are 64-bit, so the +2 and +8 bound checks below cannot wrap around.
    const uint64_t x_off = x_addr - kIwramBase;
    const uint64_t y_off = y_addr - kIwramBase;
    if (x_off + 2 > size || y_off + 2 > size || x_off + 8 >= size) return false;
    if (iwram[x_off + 8] != 1) return false;
    const uint16_t x = static_cast<uint16_t>(iwram[x_off] | iwram[x_off + 1] << 8);
    const uint16_t y = static_cast<uint16_t>(iwram[y_off] | iwram[y_off + 1] << 8);
    return x < 50 && y < 50;
}

void copy_core_pixels(const uint32_t* in, uint32_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = in[i];
        // Swaps bytes 0 and 2 and drops the top byte: 0xAA332211 becomes 0x00112233.
        out[i] = ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
    }
}
