#pragma once
#include <gdk/gdk.h>

#include <functional>

#include "platform/vk_codes.h"

// Feeds the toolkit's key, button and focus events of our windows into the held-key state.
namespace kqp {

// Virtual-key codes of a key event: from the key's base-level value in the active layout
// group (so letters are not shifted, as on Windows), falling back to the other groups for a
// layout without Latin letters; keypad keys from the event's own value, so NumLock decides
// between the number and the navigation code. The main number row gives '0' to '9' on every
// layout, AZERTY included, where the digits sit on the Shift level.
VkCodes vk_codes_for_key_event(const GdkEventKey* event);

// The key value of a hardware key in a layout group, unshifted or with Shift; 0 when none.
using KeyLevelLookup = std::function<guint(guint16 keycode, gint group, bool shifted)>;
// The rules of vk_codes_for_key_event over any keymap.
VkCodes vk_codes_for_key(const KeyLevelLookup& lookup, guint16 keycode, gint group, guint event_keyval);

// For "key-press-event" and "key-release-event" handlers.
void record_key_event(const GdkEventKey* event);
// For "button-press-event" and "button-release-event" handlers (double-click events are ignored).
void record_button_event(const GdkEventButton* event);
// For the "focus-out-event" handler: every key and button counts as released.
void record_focus_out();

}  // namespace kqp
