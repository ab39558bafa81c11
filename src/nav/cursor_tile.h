#pragma once
#include <cstdint>

#include "core/gba_keys.h"

namespace kq { class ProbeBackend; }

// Guest addresses of the bytes holding the map cursor's tile column and row; 0 = not given.
struct CursorAddresses {
    uint32_t x_addr = 0;
    uint32_t y_addr = 0;
};

struct CursorTile {
    bool found = false;
    int32_t x = 0;  // tile column
    int32_t y = 0;  // tile row
};

// One byte from each address (IWRAM 0x03xxxxxx or EWRAM 0x02xxxxxx, not mirrored).
CursorTile read_cursor_tile(kq::ProbeBackend& backend, const CursorAddresses& addresses);

// Counts newly pressed D-pad directions that the cursor follows within a short window.
struct CursorMoveTracker {
    GbaKeys previous_keys = 0;
    bool has_previous = false;
    CursorTile previous;
    int32_t dir_x = 0;
    int32_t dir_y = 0;
    int32_t window = 0;     // frames left in which a move counts for the latest press
    int32_t confirmed = 0;  // presses confirmed since the hold last ran out
    int32_t hold = 0;       // frames left before `confirmed` is cleared

    static constexpr int32_t kWindowFrames = 11;
    static constexpr int32_t kHoldFrames = 150;

    // Once per emulated frame, with that frame's keys and the tile read right after it.
    void update(GbaKeys keys, const CursorTile& tile);
    void reset() { *this = CursorMoveTracker{}; }
};
