/*
 * Turns one frame's steering request into GBA key bits: A and B follow the clicks, and D-pad
 * presses walk a game cursor toward a target, with one independent controller per screen axis.
 * compute_keys runs once per frame. It clears both axes while the user holds the D-pad or steering
 * is off, runs update_axis for x and y when the cursor position is known, and otherwise falls back
 * to a periodic push from the screen centre. Each axis cycles Idle, Pressing, Releasing and back
 * to Idle, and measures how far one press moved the cursor to size its deadband. A press that
 * moves nothing, or reversals that get no closer, park the axis in Blocked for a while.
 */
#include "nav/steering.h"

#include <cstdint>

namespace {

// kDpad is exactly the four direction bits ORed together: 0x10 | 0x20 | 0x40 | 0x80.
constexpr GbaKeys kA = 0x001, kB = 0x002, kRight = 0x010, kLeft = 0x020, kUp = 0x040, kDown = 0x080;
constexpr GbaKeys kDpad = 0x0F0;

// Clamps a 64-bit result into int32 range so differences and magnitudes never wrap; for example
// INT32_MAX + 1 stays INT32_MAX.
int32_t saturate(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
// Negating in 64 bits is exact, so abs32(INT32_MIN) gives INT32_MAX rather than a negative value.
int32_t abs32(int64_t v) { return saturate(v < 0 ? -v : v); }
// a - b and a + b without wrapping round.
int32_t diff(int32_t a, int32_t b) { return saturate(int64_t{a} - b); }
int32_t sum(int32_t a, int32_t b) { return saturate(int64_t{a} + b); }

}  // namespace

// "?" is reached only for a value outside the four enumerators, for example a byte cast into
// SteerPhase.
const char* steer_phase_name(SteerPhase phase) {
    switch (phase) {
        case SteerPhase::Idle: return "Idle";
        case SteerPhase::Pressing: return "Pressing";
        case SteerPhase::Releasing: return "Releasing";
        case SteerPhase::Blocked: return "Blocked";
    }
    return "?";
}

GbaKeys Steering::compute_keys(const SteerRequest& request) {
    GbaKeys keys = 0;
    // Only exactly 1 counts as a click; any other non-zero value presses nothing.
    if (request.click_a == 1) keys |= kA;
    if (request.click_b == 1) keys |= kB;
    // A hand-held D-pad wins: both axes restart from scratch when the user lets go, but
    // fallback_count is kept, unlike the disarmed case below.
    if (request.user_dpad & kDpad) {
        x = {};
        y = {};
        return keys;
    }
    if (!request.armed || !request.steerable) {
        x = {};
        y = {};
        fallback_count = 0;
        return keys;
    }
    // The error uses the screen cursor alone, but the position that tells whether a press moved
    // anything adds the scroll. A press that scrolls the map instead of moving the cursor still
    // counts as movement.
    if (request.has_cursor) {
        keys |= update_axis(x, diff(request.target_x, request.cursor_x), sum(request.cursor_x, request.scroll_x),
                            request.target_x, kRight, kLeft);
        // Positive error means the target is lower on screen, so it presses Down.
        keys |= update_axis(y, diff(request.target_y, request.cursor_y), sum(request.cursor_y, request.scroll_y),
                            request.target_y, kDown, kUp);
        return keys;
    }
    // Dropping the axis state here means no half-finished press carries over into a later frame
    // that has a cursor again.
    x = {};
    y = {};
    return keys | centre_push(request);
}

GbaKeys Steering::centre_push(const SteerRequest& request) {
    // Returns 0 until the period-th call, then a key. With the default of 10, keys come on calls
    // 10, 20, 30 and so on; a period of 1 or less pushes on every call.
    if (++fallback_count < fallback_period) return 0;
    fallback_count = 0;
    // (120, 80) is used as the centre, and the larger offset picks the axis, with ties going
    // horizontal. Target (200, 20) gives dx 80 and dy -60, so Right.
    const int64_t dx = int64_t{request.target_x} - 120;
    const int64_t dy = int64_t{request.target_y} - 80;
    if (abs32(dx) >= abs32(dy)) return dx < 0 ? kLeft : kRight;
    return dy < 0 ? kUp : kDown;
}

// A measured step of 6 or more gives half of it (step 10 gives 5), and a step of 1 to 5 gives 2.
// The cursor is never asked to land closer than one press can move it.
int32_t Steering::deadband(const AxisSteer& axis) const {
    if (axis.step <= 0) return default_deadband;
    if (axis.step >= 6) return axis.step / 2;
    return 2;
}

uint16_t Steering::update_axis(AxisSteer& axis, int32_t error, int32_t position, int32_t target,
                               uint16_t key_positive, uint16_t key_negative) {
    const int32_t band = deadband(axis);
    // A target jump larger than the deadband is a new goal, so the reversal count starts over;
    // smaller jitter keeps it.
    if (target != axis.last_target) {
        const int32_t jump = abs32(int64_t{target} - axis.last_target);
        axis.last_target = target;
        if (jump > band) {
            axis.reversals = 0;
            axis.tracking_reversals = false;
        }
    }
    const int32_t distance = abs32(error);
    // Inside the band the axis is settled and every counter is cleared, but step is kept so later
    // deadbands still use the measured size.
    if (distance <= band) {
        axis.phase = SteerPhase::Idle;
        axis.held_key = 0;
        axis.blocked_frames = 0;
        axis.reversals = 0;
        axis.tracking_reversals = false;
        return 0;
    }
    // error > 0 means the target lies on the positive side: right for x, down for y.
    const uint16_t key = error > 0 ? key_positive : key_negative;

    switch (axis.phase) {
        case SteerPhase::Pressing:
            if (key != axis.held_key) break;  // start afresh the other way
            // The position has not changed since the press began. Keep holding for up to
            // hold_frames calls, then treat this direction as blocked.
            if (position == axis.press_position) {
                if (++axis.press_frames < hold_frames) return axis.held_key;
                axis.phase = SteerPhase::Blocked;
                axis.blocked_frames = 0;
                return 0;
            }
            // The cursor moved, so record how far one press goes, and release so that the next
            // press is a separate keystroke.
            axis.step = abs32(int64_t{position} - axis.press_position);
            axis.phase = SteerPhase::Releasing;
            axis.release_frames = 0;
            return 0;
        case SteerPhase::Releasing:
            // With release_frames 1, this call already returns to Idle, and the following call may
            // start a new press.
            if (++axis.release_frames >= release_frames) axis.phase = SteerPhase::Idle;
            return 0;
        case SteerPhase::Blocked:
            // Wanting the other direction leaves Blocked at once and starts a press below. The
            // same direction waits kBlockedFrames calls before trying again.
            if (key != axis.held_key) {
                axis.blocked_frames = 0;
                break;
            }
            if (++axis.blocked_frames >= kBlockedFrames) {
                axis.phase = SteerPhase::Idle;
                axis.blocked_frames = 0;
            }
            return 0;
        case SteerPhase::Idle:
            break;
    }

    // Start a press; turning round without getting closer three times in a row gives up.
    if (axis.held_key != 0 && axis.held_key != key) {
        // The first reversal starts tracking with its distance. Each later reversal that is no
        // closer counts one, and before is the count prior to this one, so the third such reversal
        // blocks. A reversal that got closer restarts tracking at the new distance.
        if (axis.tracking_reversals && distance >= axis.last_error) {
            const int32_t before = axis.reversals++;
            axis.last_error = distance;
            if (before >= 2) {
                axis.phase = SteerPhase::Blocked;
                axis.blocked_frames = 0;
                // Storing the new direction means Blocked waits before pushing that way, while
                // asking for the old direction again leaves Blocked immediately.
                axis.held_key = key;
                return 0;
            }
        } else {
            axis.reversals = 0;
            axis.tracking_reversals = true;
            axis.last_error = distance;
        }
    }
    // The start position lets later calls tell whether the held key moved the cursor.
    axis.phase = SteerPhase::Pressing;
    axis.held_key = key;
    axis.press_frames = 0;
    axis.press_position = position;
    return key;
}

// Same clearing as a disarmed request, without producing any keys.
void Steering::reset() {
    x = {};
    y = {};
    fallback_count = 0;
}
