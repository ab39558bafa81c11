#pragma once
#include <cstdint>

// Game controllers in the XInput layout.
namespace kqp {

// Button bits of PadState::buttons (config.ini [Input] stores them), defined once.
namespace pad {
constexpr uint16_t kUp = 0x0001, kDown = 0x0002, kLeft = 0x0004, kRight = 0x0008;
constexpr uint16_t kStart = 0x0010, kBack = 0x0020, kLeftThumb = 0x0040, kRightThumb = 0x0080;
constexpr uint16_t kLeftShoulder = 0x0100, kRightShoulder = 0x0200;
constexpr uint16_t kA = 0x1000, kB = 0x2000, kX = 0x4000, kY = 0x8000;
}  // namespace pad

struct PadState {
    uint16_t buttons = 0;  // pad:: bits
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
