#include "platform/key_events.h"

#include "platform/key_state.h"

namespace kqp {

namespace {

bool is_keypad(guint keyval) { return keyval >= GDK_KEY_KP_Space && keyval <= GDK_KEY_KP_Equal; }

guint base_keyval(GdkKeymap* keymap, guint16 keycode, gint group) {
    guint keyval = 0;
    if (!gdk_keymap_translate_keyboard_state(keymap, keycode, static_cast<GdkModifierType>(0), group,
                                             &keyval, nullptr, nullptr, nullptr))
        return 0;
    return keyval;
}

}  // namespace

VkCodes vk_codes_for_key_event(const GdkEventKey* event) {
    if (event == nullptr) return {};
    if (is_keypad(event->keyval)) return vk_codes_for_keyval(event->keyval);

    GdkDisplay* display = event->window != nullptr ? gdk_window_get_display(event->window)
                                                   : gdk_display_get_default();
    GdkKeymap* keymap = display != nullptr ? gdk_keymap_get_for_display(display) : nullptr;
    if (keymap == nullptr) return vk_codes_for_keyval(event->keyval);

    VkCodes codes = vk_codes_for_keyval(base_keyval(keymap, event->hardware_keycode, event->group));
    for (gint group = 0; codes.count == 0 && group < 4; ++group)
        if (group != event->group)
            codes = vk_codes_for_keyval(base_keyval(keymap, event->hardware_keycode, group));
    if (codes.count == 0) codes = vk_codes_for_keyval(event->keyval);
    return codes;
}

void record_key_event(const GdkEventKey* event) {
    if (event == nullptr) return;
    if (event->type == GDK_KEY_PRESS) key_pressed(event->hardware_keycode, vk_codes_for_key_event(event));
    else if (event->type == GDK_KEY_RELEASE) key_released(event->hardware_keycode);
}

void record_button_event(const GdkEventButton* event) {
    if (event == nullptr) return;
    if (event->type == GDK_BUTTON_PRESS) pointer_button_changed(event->button, true);
    else if (event->type == GDK_BUTTON_RELEASE) pointer_button_changed(event->button, false);
}

void record_focus_out() { release_all_keys(); }

}  // namespace kqp
