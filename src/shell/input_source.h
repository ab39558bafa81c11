#pragma once
#include <cstdint>
#include <memory>

#include "core/input_frame.h"
#include "platform/gamepad.h"
#include "shell/input_bindings.h"
#include "shell/view_layout.h"

// True when client point (px, py) lies on the picture (rx, ry, rw, rh); then (x, y) is the
// console pixel under it (0..239, 0..159). Outside, x and y are untouched.
bool client_to_gba_pixel(int32_t rx, int32_t ry, int32_t rw, int32_t rh, int32_t px, int32_t py, int32_t& x,
                         int32_t& y);

namespace kq {

// What a poll reads from the system; the real one asks the platform layer, tests script a fake.
class InputDevices {
public:
    virtual ~InputDevices() = default;
    virtual bool key_down(int vk) = 0;                              // key or mouse button held
    virtual bool pad_state(int user_index, kqp::PadState& out) = 0;  // false: no gamepad there
    virtual uint64_t tick_ms() = 0;
    virtual bool cursor_client_pos(int32_t& x, int32_t& y) = 0;     // false: no window or no position
};

class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void poll(InputFrame& frame) = 0;
};

// Keyboard through the bindings, the fixed hotkeys, one gamepad and the pointer.
class Win32InputSource : public InputSource {
public:
    // Reads the platform layer (without a cursor position until one is supplied).
    Win32InputSource();
    explicit Win32InputSource(std::unique_ptr<InputDevices> devices);

    // Adds keys, hotkeys and at most one pointer sample to `frame`.
    void poll(InputFrame& frame) override;

    InputDevices& devices() { return *devices_; }

    const InputBindings* bindings = nullptr;  // set by the pump before every poll
    ViewRect picture;                         // console picture in client pixels, set by the pump
    bool connected = false;                   // the last gamepad read succeeded
    uint64_t retry_at = 0;                    // earliest next gamepad read while not connected
    bool have_prev = false;                   // an inside position has been seen
    int32_t prev_x = 0, prev_y = 0;           // the last inside position
    bool prev_left = false, prev_right = false, prev_middle = false;
    bool position_lost = false;               // the last poll had no pointer position (a menu or grab held it)
    uint64_t last_click_time = 0;  // stored left click; 0 after a double click
    int32_t last_click_x = 0, last_click_y = 0;

private:
    // A key held as part of Ctrl+Z is kept from the game until it is let go.
    void track_undo_chord(bool chord);
    bool held_for_undo(int vk) const;
    void poll_gamepad(InputFrame& frame);
    void sample_pointer(InputFrame& frame);

    std::unique_ptr<InputDevices> devices_;
    bool undo_chord_held_[4] = {};  // per key of the chord: Z, Ctrl, left Ctrl, right Ctrl
};

}  // namespace kq
