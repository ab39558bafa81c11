#pragma once
#include <gdk/gdk.h>

#include "platform/vk_codes.h"

// Feeds the toolkit's key, button and focus events of our windows into the held-key state.
namespace kqp {

// Virtual-key codes of a key event: from the key's base-level value in the active layout
// group (so letters are not shifted, as on Windows), falling back to the other groups for a
// layout without Latin letters; keypad keys from the event's own value, so NumLock decides
// between the number and the navigation code.
VkCodes vk_codes_for_key_event(const GdkEventKey* event);

// For "key-press-event" and "key-release-event" handlers.
void record_key_event(const GdkEventKey* event);
// For "button-press-event" and "button-release-event" handlers (double-click events are ignored).
void record_button_event(const GdkEventButton* event);
// For the "focus-out-event" handler: every key and button counts as released.
void record_focus_out();

}  // namespace kqp
