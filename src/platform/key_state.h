#pragma once
#include "platform/vk_codes.h"

// Held keys and mouse buttons by Windows virtual-key code. The window's toolkit handlers
// record presses and releases (only a focused window of ours gets them) and release
// everything when it loses the focus.
namespace kqp {

// True while a key or mouse button holding `vk` is down (1, 2, 4 are the left, right and
// middle mouse buttons; 16, 17, 18 either Shift, Ctrl, Alt; 160 to 165 the sided ones).
bool key_down(int vk);

// A key identified by its hardware keycode went down holding `codes`; a repeated press
// replaces the codes it holds.
void key_pressed(unsigned keycode, const VkCodes& codes);
// The key went up: every code it held is released (unless another held key holds it too);
// a key no poll has seen yet is released at the end of the next poll.
void key_released(unsigned keycode);
// A pointer button (GDK numbering) went down or up.
void pointer_button_changed(unsigned button, bool down);
// The reads of one poll are done. A key or button pressed and released again since the
// previous poll counts as held until this call, so one poll sees a quick tap.
void end_key_poll();
// Releases every key and button at once (focus loss).
void release_all_keys();

}  // namespace kqp
