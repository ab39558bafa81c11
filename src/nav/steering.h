#pragma once
#include <cstdint>

#include "core/gba_keys.h"

enum class SteerPhase : uint8_t { Idle = 0, Pressing = 1, Releasing = 2, Blocked = 3 };

// "Idle", "Pressing", "Releasing", "Blocked"; "?" for anything else.
const char* steer_phase_name(SteerPhase phase);

// One screen axis of the controller. A cleared axis is all zero and Idle.
struct AxisSteer {
    SteerPhase phase = SteerPhase::Idle;
    uint16_t held_key = 0;         // the key being pressed, or the one that got blocked
    int32_t press_frames = 0;      // calls since the press started
    int32_t release_frames = 0;    // calls spent releasing
    int32_t blocked_frames = 0;    // calls spent blocked
    int32_t press_position = 0;    // cursor position when the press started
    int32_t step = 0;              // pixels moved by the last completed press; 0 = not measured
    int32_t reversals = 0;         // reversals in a row that got no closer
    bool tracking_reversals = false;
    int32_t last_error = 0;        // distance to the target at the latest reversal
    int32_t last_target = 0;
};

// One frame's wish: where the pointer wants the cursor, where the cursor is, what was clicked.
struct SteerRequest {
    bool armed = false;
    int32_t target_x = 0, target_y = 0;
    bool has_cursor = false;
    int32_t cursor_x = 0, cursor_y = 0;
    int32_t scroll_x = 0, scroll_y = 0;  // added to the cursor to form the position that shows movement
    bool steerable = false;
    uint16_t user_dpad = 0;              // D-pad bits the user holds by hand
    uint8_t click_a = 0, click_b = 0;
};

// Turns steering requests into D-pad presses, one axis controller per screen axis.
struct Steering {
    int32_t hold_frames = 8;       // calls a press may last without the cursor moving
    int32_t default_deadband = 8;  // pixels, while no step has been measured
    int32_t release_frames = 1;    // calls spent releasing after a move
    int32_t fallback_period = 10;  // calls between two centre pushes
    AxisSteer x;
    AxisSteer y;
    int32_t fallback_count = 0;

    static constexpr int32_t kBlockedFrames = 30;

    GbaKeys compute_keys(const SteerRequest& request);
    // One axis step; the key to hold in this frame, or 0.
    uint16_t update_axis(AxisSteer& axis, int32_t error, int32_t position, int32_t target,
                         uint16_t key_positive, uint16_t key_negative);
    int32_t deadband(const AxisSteer& axis) const;
    // Every fallback_period-th call: one direction from the screen centre toward the target.
    GbaKeys centre_push(const SteerRequest& request);
    void reset();
};
