/*
 * Refreshes a ProbeState from the backend on each call: its availability, the cursor tile read as
 * single bytes from IWRAM, and unit and forecast records reset to their defaults.
 */
#include "backend/probe_state_update.h"

#include "backend/probe_backend.h"

namespace {

constexpr uint32_t kIwramBase = 0x03000000;
constexpr uint32_t kCursorXAddress = 0x030036A4;
constexpr uint32_t kCursorYAddress = 0x030036A6;

}  // namespace

void update_probe_state(ProbeState& state, kq::ProbeBackend& probe) {
    state.available = probe.available();

    size_t size = 0;
    const uint8_t* iwram = probe.iwram(size);
    // The offsets are 0x36A4 and 0x36A6, so IWRAM must hold more than 0x36A6 bytes for both reads
    // to be in range.
    const size_t x_offset = kCursorXAddress - kIwramBase, y_offset = kCursorYAddress - kIwramBase;
    state.cursor_found = iwram != nullptr && x_offset < size && y_offset < size;
    state.cursor_x = state.cursor_found ? iwram[x_offset] : 0;
    state.cursor_y = state.cursor_found ? iwram[y_offset] : 0;

    state.unit = UnitInfo();
    state.forecast = Forecast();
}
