/*
 * Each poll ORs into the caller's InputFrame the bound keyboard keys, the fixed hotkeys, one
 * gamepad and at most one pointer sample, and never clears what is already in the frame. State
 * that lasts across polls covers the Ctrl+Z latch, the gamepad retry time, the last pointer
 * position and button states, and the last click for double-click detection. The pump must set
 * `bindings` and `picture` before each poll; with `bindings` unset, a poll adds nothing. All
 * system reads go through InputDevices, so a fake device can script every case.
 */
#include "shell/input_source.h"

#include <cstdlib>
#include <iterator>
#include <type_traits>

#include "platform/vk.h"
#include "shell/platform_input_devices.h"

bool client_to_gba_pixel(int32_t rx, int32_t ry, int32_t rw, int32_t rh, int32_t px, int32_t py, int32_t& x,
                         int32_t& y) {
    if (rw <= 0 || rh <= 0) return false;
    // The offsets are 64-bit so that a far-off point cannot overflow, and ox * 240 cannot overflow
    // either. For a picture at (0, 0) sized 480x320, point (479, 319) gives 479 * 240 / 480 = 239
    // and 319 * 160 / 320 = 159.
    const int64_t ox = int64_t(px) - rx;
    const int64_t oy = int64_t(py) - ry;
    if (ox < 0 || ox >= rw || oy < 0 || oy >= rh) return false;
    int64_t gx = ox * 240 / rw;
    int64_t gy = oy * 160 / rh;
    if (gx > 239) gx = 239;
    if (gy > 159) gy = 159;
    x = static_cast<int32_t>(gx);
    y = static_cast<int32_t>(gy);
    return true;
}

namespace kq {

namespace {

constexpr int16_t kLeftStickDeadZone = 7849;
constexpr uint8_t kTriggerThreshold = 30;
constexpr uint64_t kPadRetryMs = 1000;
// Two left clicks count as a double click when they come less than 350 ms apart and within 4
// console pixels on each axis.
constexpr uint64_t kDoubleClickMs = 350;
constexpr int32_t kDoubleClickSlop = 4;

// The keys that can make up Ctrl+Z.
constexpr int kUndoChordKeys[] = {kqp::vk::kZ, kqp::vk::kControl, kqp::vk::kLControl, kqp::vk::kRControl};

}  // namespace

Win32InputSource::Win32InputSource() : Win32InputSource(std::make_unique<PlatformInputDevices>()) {}

Win32InputSource::Win32InputSource(std::unique_ptr<InputDevices> devices) : devices_(std::move(devices)) {}

void Win32InputSource::poll(InputFrame& frame) {
    if (bindings == nullptr) return;

    const bool undo_chord = devices_->key_down(kqp::vk::kZ) && devices_->key_down(kqp::vk::kControl);
    track_undo_chord(undo_chord);
    for (int i = 0; i < gba_key::kCount; ++i) {
        const int32_t vk = bindings->keys[i].virtual_key;
        // Row i sets bit i of the key mask. A key that is latched as part of Ctrl+Z does not reach
        // the game.
        if (vk != 0 && devices_->key_down(vk) && !held_for_undo(vk)) frame.keys |= GbaKeys(1u << i);
    }

    if (devices_->key_down(kqp::vk::kBack)) frame.hotkeys |= kHotkeyRewind;
    if (devices_->key_down(kqp::vk::kTab)) frame.hotkeys |= kHotkeyFastForward;
    if (undo_chord) frame.hotkeys |= kHotkeyUndo;

    poll_gamepad(frame);

    // This runs after the gamepad so that the stick's directions are included too.
    frame.dpad_held |= frame.keys & gba_key::kDpad;

    // The check on sample_count lets a frame gather at most four samples over several polls, at
    // indices 0 to 3.
    if (bindings->mouse_enabled && frame.sample_count <= 3) sample_pointer(frame);
}

void Win32InputSource::track_undo_chord(bool chord) {
    static_assert(std::size(kUndoChordKeys) == std::extent_v<decltype(undo_chord_held_)>);
    for (size_t i = 0; i < std::size(kUndoChordKeys); ++i) {
        const bool down = devices_->key_down(kUndoChordKeys[i]);
        // A key is latched once the chord is seen while it is held, and it stays latched until
        // that key itself is released. Example: Z is bound to A and the player presses Ctrl+Z,
        // then lets go of Ctrl. Z stays latched, so A is not sent until Z is released and pressed
        // again.
        undo_chord_held_[i] = down && (undo_chord_held_[i] || chord);
    }
}

bool Win32InputSource::held_for_undo(int vk) const {
    for (size_t i = 0; i < std::size(kUndoChordKeys); ++i)
        if (kUndoChordKeys[i] == vk && undo_chord_held_[i]) return true;
    return false;
}

void Win32InputSource::poll_gamepad(InputFrame& frame) {
    // The cast turns a negative index into a large value, so any slot outside 0..3 disables the
    // gamepad.
    if (static_cast<uint32_t>(bindings->controller_index) > 3) return;
    const uint64_t now = devices_->tick_ms();
    // While no pad is connected it is polled at most once per kPadRetryMs. While connected it is
    // read on every poll.
    if (!connected && now < retry_at) return;

    kqp::PadState pad{};
    connected = devices_->pad_state(bindings->controller_index, pad);
    if (!connected) {
        retry_at = now + kPadRetryMs;
        return;
    }

    for (int i = 0; i < gba_key::kCount; ++i) {
        const uint16_t mask = bindings->keys[i].pad_mask;
        // A row fires when any of its mask bits is held.
        if (mask != 0 && (mask & pad.buttons) != 0) frame.keys |= GbaKeys(1u << i);
    }
    // Because of the else-if, each stick axis gives at most one direction.
    if (pad.thumb_ly > kLeftStickDeadZone) frame.keys |= gba_key::kUp;
    else if (pad.thumb_ly < -kLeftStickDeadZone) frame.keys |= gba_key::kDown;
    if (pad.thumb_lx < -kLeftStickDeadZone) frame.keys |= gba_key::kLeft;
    else if (pad.thumb_lx > kLeftStickDeadZone) frame.keys |= gba_key::kRight;

    if (pad.buttons & kqp::pad::kY) frame.hotkeys |= kHotkeyRewind;
    if (pad.buttons & kqp::pad::kX) frame.hotkeys |= kHotkeyFastForward;
    if (pad.buttons & kqp::pad::kLeftThumb) frame.hotkeys |= kHotkeyUndo;
    if (pad.left_trigger > kTriggerThreshold) frame.hotkeys |= kHotkeyRewind;
    if (pad.right_trigger > kTriggerThreshold) frame.hotkeys |= kHotkeyFastForward;
}

void Win32InputSource::sample_pointer(InputFrame& frame) {
    int32_t cx = 0, cy = 0;
    // When there is no position, no sample is added and the previous button states stay as they
    // were.
    if (!devices_->cursor_client_pos(cx, cy)) {
        position_lost = true;
        return;
    }

    MouseSample& s = frame.samples[frame.sample_count];
    s.present = 1;

    int32_t x = 0, y = 0;
    const bool inside = client_to_gba_pixel(picture.x, picture.y, picture.width, picture.height, cx, cy, x, y);
    s.inside = inside;
    // This applies only when a previous inside position exists.
    if (inside && position_lost && have_prev) {
        // Where the pointer was left when the input came back is no move of its own.
        prev_x = x;
        prev_y = y;
    }
    position_lost = false;
    if (inside) {
        s.x = x;
        s.y = y;
        s.moved = !have_prev || x != prev_x || y != prev_y;
    }

    const bool left = devices_->key_down(kqp::vk::kLButton);
    const bool right = devices_->key_down(kqp::vk::kRButton);
    const bool middle = devices_->key_down(kqp::vk::kMButton);
    s.held_left = left;
    s.held_right = right;
    s.held_middle = middle;
    // A click needs a fresh press while inside. A press made outside updates the previous state,
    // so moving inside afterwards does not produce a click.
    s.click_left = left && !prev_left && inside;
    s.click_right = right && !prev_right && inside;
    s.click_middle = middle && !prev_middle && inside;

    const uint64_t now = devices_->tick_ms();
    if (s.click_left) {
        // Unsigned subtraction is used. Clearing last_click_time after a double click makes the
        // next click start a new pair instead of completing a triple.
        if (now - last_click_time < kDoubleClickMs && std::abs(x - last_click_x) <= kDoubleClickSlop &&
            std::abs(y - last_click_y) <= kDoubleClickSlop) {
            s.double_click = 1;
            last_click_time = 0;
        } else {
            last_click_time = now;
            last_click_x = x;
            last_click_y = y;
        }
    }

    // Drag deltas are reported only while a button is held, measured from the last inside
    // position.
    if ((left || right || middle) && have_prev) {
        s.dx = x - prev_x;
        s.dy = y - prev_y;
    }
    if (inside) {
        prev_x = x;
        prev_y = y;
        have_prev = true;
    }
    prev_left = left;
    prev_right = right;
    prev_middle = middle;
    frame.sample_count += 1;
}

}  // namespace kq
