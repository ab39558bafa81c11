#pragma once
#include <cstdint>

// Game controllers in the XInput layout.
namespace kqp {

struct PadState {
    // 0x0001 up, 0x0002 down, 0x0004 left, 0x0008 right, 0x0010 start, 0x0020 back,
    // 0x0040 left thumb, 0x0080 right thumb, 0x0100 LB, 0x0200 RB, 0x1000 A, 0x2000 B, 0x4000 X, 0x8000 Y
    uint16_t buttons = 0;
    uint8_t left_trigger = 0;   // 0..255
    uint8_t right_trigger = 0;  // 0..255
    int16_t thumb_lx = 0, thumb_ly = 0, thumb_rx = 0, thumb_ry = 0;  // +y is up
};

// State of the controller in slot `user_index` (0..3); false (and `out` zeroed) when the slot
// is empty or the index is out of range. Controllers take the lowest free slot when they
// appear and keep it until they are removed. Starts the controller subsystem at the first call.
bool pad_state(int user_index, PadState& out);

// Axis conversions from the controller library's ranges.
int16_t pad_stick_up(int16_t down_positive);  // negated, -32768 becomes 32767
uint8_t pad_trigger(int16_t value);           // 0..32767 to 0..255; negative gives 0

}  // namespace kqp
