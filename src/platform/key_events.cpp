/*
 * Turns GDK key and button events into virtual-key codes and records them in the held-key state.
 * vk_codes_for_key_event builds a keymap lookup and hands it to vk_codes_for_key, which applies
 * its rules in a fixed order. The record_* functions dispatch on the event type.
 */
#include "platform/key_events.h"

#include "platform/key_state.h"

namespace kqp {

namespace {

bool is_keypad(guint keyval) { return keyval >= GDK_KEY_KP_Space && keyval <= GDK_KEY_KP_Equal; }

bool is_digit(guint keyval) { return keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9; }

// Hardware keycodes of the main number row, 1 to 9 then 0 (the same in the evdev and the
// older XFree86 keycode sets).
constexpr guint16 kNumberRowFirst = 10, kNumberRowLast = 19;

VkCodes digit(int value) {
    VkCodes codes;
    codes.vk[codes.count++] = '0' + value;
    return codes;
}

}  // namespace

VkCodes vk_codes_for_key(const KeyLevelLookup& lookup, guint16 keycode, gint group, guint event_keyval) {
    if (is_keypad(event_keyval)) return vk_codes_for_keyval(event_keyval);
    // The keycode alone decides here. For example, keycode 10 gives (0+1)%10 = 1, and 19 gives
    // 10%10 = 0.
    if (keycode >= kNumberRowFirst && keycode <= kNumberRowLast) return digit((keycode - kNumberRowFirst + 1) % 10);

    const guint base = lookup(keycode, group, false);
    VkCodes codes = vk_codes_for_keyval(base);
    // A base value that is a letter or digit already gives the right code, so the Shift level is
    // not asked.
    const bool letter_or_digit = is_digit(base) || (codes.count == 1 && codes.vk[0] >= 'A' && codes.vk[0] <= 'Z');
    if (!letter_or_digit) {
        // A digit on the Shift level only: the number row of a layout such as AZERTY.
        const guint shifted = lookup(keycode, group, true);
        if (is_digit(shifted)) return digit(static_cast<int>(shifted - GDK_KEY_0));
    }
    // When the active group yields no code, groups 0 to 3 are tried in order. This covers layouts
    // without Latin letters.
    for (gint other = 0; codes.count == 0 && other < 4; ++other)
        if (other != group) codes = vk_codes_for_keyval(lookup(keycode, other, false));
    // As a last resort, the value the event itself carries is used.
    if (codes.count == 0) codes = vk_codes_for_keyval(event_keyval);
    return codes;
}

VkCodes vk_codes_for_key_event(const GdkEventKey* event) {
    if (event == nullptr) return {};
    GdkDisplay* display = event->window != nullptr ? gdk_window_get_display(event->window)
                                                   : gdk_display_get_default();
    GdkKeymap* keymap = display != nullptr ? gdk_keymap_get_for_display(display) : nullptr;
    // Without a keymap, only the event's own value can be used.
    if (keymap == nullptr) return vk_codes_for_keyval(event->keyval);
    const auto lookup = [keymap](guint16 keycode, gint group, bool shifted) -> guint {
        guint keyval = 0;
        const auto state = static_cast<GdkModifierType>(shifted ? GDK_SHIFT_MASK : 0);
        // A failed translation reports 0, which the rules treat as no key value.
        if (!gdk_keymap_translate_keyboard_state(keymap, keycode, state, group, &keyval, nullptr, nullptr, nullptr))
            return 0;
        return keyval;
    };
    return vk_codes_for_key(lookup, event->hardware_keycode, event->group, event->keyval);
}

void record_key_event(const GdkEventKey* event) {
    if (event == nullptr) return;
    // Codes are computed only at press time; a release goes by hardware keycode alone.
    if (event->type == GDK_KEY_PRESS) key_pressed(event->hardware_keycode, vk_codes_for_key_event(event));
    else if (event->type == GDK_KEY_RELEASE) key_released(event->hardware_keycode);
}

void record_button_event(const GdkEventButton* event) {
    if (event == nullptr) return;
    // Other button event types, such as double clicks, fall through unrecorded.
    if (event->type == GDK_BUTTON_PRESS) pointer_button_changed(event->button, true);
    else if (event->type == GDK_BUTTON_RELEASE) pointer_button_changed(event->button, false);
}

void record_focus_out() { release_all_keys(); }

}  // namespace kqp
