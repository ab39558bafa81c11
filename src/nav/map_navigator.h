#pragma once
#include <cstdint>
#include <string>

#include "core/gba_keys.h"
#include "core/input_frame.h"
#include "nav/cursor_tile.h"
#include "nav/oam_tracker.h"
#include "nav/steering.h"
#include "nav/symbol_table.h"

namespace kq { class ProbeBackend; }

// Values of one update that the debug line shows besides the request.
struct NavPassValues {
    bool exact = false;  // the cursor tile was read from RAM
    CursorTile cursor;
    int32_t target_tile_x = 0, target_tile_y = 0;
    int32_t hofs = 0, vofs = 0;
};

// Drives the game's map cursor with the mouse while the map is shown: steering toward the
// pointed tile, clicks as A and B, middle-button drag and picture edges to scroll.
struct MapNavigator {
    explicit MapNavigator(kq::ProbeBackend* probe) : backend(probe) {}

    kq::ProbeBackend* backend = nullptr;  // not owned
    SymbolTable table;
    OamTracker tracker;
    Steering steering;
    NavContextId context_id = NavContextId::None;
    NavContextId previous_context_id = NavContextId::None;
    OamMatch last_match;
    GbaKeys held_directions = 0;   // D-pad bits held at the end of the previous update
    bool map_cursor_active = false;  // the loop's map-view flag, written before every update
    bool pointer_armed = false;    // the pointer has moved inside the picture since last disarmed
    // The pointed spot in map pixels (picture pixel plus the scroll), fixed when the pointer
    // moves or clicks, so that scrolling under a still pointer does not move it.
    int32_t target_map_x = 0, target_map_y = 0;
    // Without a cursor: what the centre pushes still have to cover, in pixels from the centre.
    int32_t push_left_x = 0, push_left_y = 0;
    // A click made while the cursor walks: its keys, its tile and the passes it has waited.
    GbaKeys pending_click = 0;
    int32_t click_tile_x = 0, click_tile_y = 0;
    int32_t click_wait = 0;
    int32_t nudge_goal_x = 0, nudge_goal_y = 0;
    int32_t nudge_steps = 0;       // 0 = no plan
    int32_t nudge_phase = 0;       // 0 press due, 1..3 idle frames after a press
    GbaKeys nudge_key = 0;
    int32_t nudge_last_x = 0, nudge_last_y = 0;
    bool nudge_last_valid = false;
    bool env_read = false;
    bool debug = false;            // KQ_NAV_DEBUG=1
    uint64_t frame = 0;            // update calls so far

    // Loads data/symbols/<sha1>.ini for the ROM, installs it when it belongs to that ROM and
    // prints the outcome and the steering mode.
    void load_symbol_table(const std::string& rom_sha1);
    void print_steering_mode() const;

    // One pass: the keys to OR into the frame's key mask.
    GbaKeys update(const InputFrame& input);
    // After a ROM switch; the table stays.
    void reset();
    // The "[nav-debug] " line, on update calls 1, 61, 121, ...
    void print_debug(const SteerRequest& request, GbaKeys keys, const NavPassValues& pass) const;
    // One frame of the nudge plan made by the latest update.
    GbaKeys nudge_step();

    static constexpr int32_t kClickWaitPasses = 60;  // a waiting click is given up after a second
};
