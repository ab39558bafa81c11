/*
 * Passes key, gamepad and clock queries straight to the matching kqp calls; only the cursor goes
 * through the stored provider, which is checked for emptiness before it is called.
 */
#include "shell/platform_input_devices.h"

#include "platform/key_state.h"
#include "platform/process.h"

namespace kq {

bool PlatformInputDevices::key_down(int vk) { return kqp::key_down(vk); }

bool PlatformInputDevices::pad_state(int user_index, kqp::PadState& out) { return kqp::pad_state(user_index, out); }

uint64_t PlatformInputDevices::tick_ms() { return kqp::tick_ms(); }

bool PlatformInputDevices::cursor_client_pos(int32_t& x, int32_t& y) { return cursor_ && cursor_(x, y); }

}  // namespace kq
