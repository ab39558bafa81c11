/*
 * Reads the map cursor's tile column and row from guest RAM and checks whether D-pad presses are
 * followed by cursor moves. read_cursor_tile takes one byte at each address from the backend's
 * IWRAM or EWRAM block. CursorMoveTracker::update is fed every frame with that frame's keys and
 * tile. It opens a short window after each new press, counts the presses the tile follows, and
 * clears the count once its hold runs out.
 */
#include "nav/cursor_tile.h"

#include <cstddef>

#include "backend/probe_backend.h"

namespace {

constexpr GbaKeys kRight = 0x010, kLeft = 0x020, kDown = 0x080, kDpad = 0x0F0;

// The byte at a guest address in IWRAM or EWRAM, or false when it lies outside both.
bool read_ram_byte(kq::ProbeBackend& backend, uint32_t address, int32_t& out) {
    size_t size = 0;
    const uint8_t* block = nullptr;
    uint32_t base = 0;
    // The address's top byte selects the region, so 0x03001234 reads IWRAM offset 0x1234; any
    // other region fails.
    switch (address >> 24) {
        case 0x03: block = backend.iwram(size); base = 0x03000000; break;
        case 0x02: block = backend.wram(size); base = 0x02000000; break;
        default: return false;
    }
    const size_t offset = address - base;
    // The offset must fall inside the size the backend reports for the block.
    if (block == nullptr || offset >= size) return false;
    out = block[offset];
    return true;
}

}  // namespace

CursorTile read_cursor_tile(kq::ProbeBackend& backend, const CursorAddresses& addresses) {
    CursorTile tile;
    // An address of 0 means not given, so the default not-found tile comes back.
    if (addresses.x_addr == 0 || addresses.y_addr == 0) return tile;
    int32_t x = 0, y = 0;
    if (!read_ram_byte(backend, addresses.x_addr, x) || !read_ram_byte(backend, addresses.y_addr, y))
        return tile;
    return {true, x, y};
}

void CursorMoveTracker::update(GbaKeys keys, const CursorTile& tile) {
    // Only directions that went down this frame count: previous 0x010 and now 0x090 leave 0x080,
    // Down.
    const GbaKeys pressed = keys & ~previous_keys & kDpad;
    bool test_move = true;
    if (pressed != 0) {
        // Several new presses in one frame resolve as Right, then Left, then Down, else the
        // remaining bit, Up.
        if (pressed & kRight) { dir_x = 1; dir_y = 0; }
        else if (pressed & kLeft) { dir_x = -1; dir_y = 0; }
        else if (pressed & kDown) { dir_x = 0; dir_y = 1; }
        else { dir_x = 0; dir_y = -1; }
        window = kWindowFrames;
    } else if (window > 0) {
        --window;
    } else {
        test_move = false;
    }

    // Needs a found tile now and a found earlier tile, since `previous` keeps the last tile that
    // was found.
    if (test_move && tile.found && has_previous && previous.found) {
        const int32_t dx = tile.x - previous.x;
        const int32_t dy = tile.y - previous.y;
        // Only the sign along the pressed direction matters; a move of any distance confirms.
        if ((dir_x > 0 && dx > 0) || (dir_x < 0 && dx < 0) || (dir_y > 0 && dy > 0) || (dir_y < 0 && dy < 0)) {
            ++confirmed;
            hold = kHoldFrames;
            // Closing the window lets one press be confirmed at most once.
            window = 0;
        }
    }

    // Every confirmation restarts the hold, so the count lasts until 150 frames pass without a new
    // confirmation.
    if (hold > 0 && confirmed > 0) {
        if (--hold == 0) confirmed = 0;
    }

    previous_keys = keys;
    if (tile.found) {
        previous = tile;
        has_previous = true;
    }
}
