#include "platform/key_state.h"

#include <algorithm>
#include <vector>

#include "platform/vk.h"

namespace kqp {

namespace {

// A key or button that goes down and up again before any poll has seen it stays held until
// the end of the next poll, so a quick tap is never lost.
struct HeldKey {
    unsigned keycode;
    VkCodes codes;
    bool seen;      // a poll ended while it was down
    bool released;  // up again, held only for the next poll
};

struct Button {
    bool held = false;
    bool seen = false;
    bool released = false;
};

std::vector<HeldKey> g_held_keys;
Button g_buttons[7];  // indexed by mouse virtual-key code 1..6

bool holds_modifier(const VkCodes& codes) {
    for (int i = 0; i < codes.count; ++i)
        if (codes.vk[i] == vk::kShift || codes.vk[i] == vk::kControl || codes.vk[i] == vk::kMenu) return true;
    return false;
}

}  // namespace

bool key_down(int vk) {
    if (vk >= 1 && vk <= 6 && g_buttons[vk].held) return true;
    for (const HeldKey& key : g_held_keys)
        for (int i = 0; i < key.codes.count; ++i)
            if (key.codes.vk[i] == vk) return true;
    return false;
}

void key_pressed(unsigned keycode, const VkCodes& codes) {
    bool seen = false;
    for (const HeldKey& key : g_held_keys)
        if (key.keycode == keycode && !key.released) seen = key.seen;  // a repeat of a held key
    std::erase_if(g_held_keys, [keycode](const HeldKey& key) { return key.keycode == keycode; });
    if (codes.count > 0) g_held_keys.push_back({keycode, codes, seen, false});
    // The modifiers held as another key goes down belong to its press: a release before the next
    // poll keeps them held for that poll, so the poll sees the chord as it was formed.
    if (!holds_modifier(codes))
        for (HeldKey& key : g_held_keys)
            if (key.keycode != keycode && holds_modifier(key.codes)) key.seen = false;
}

void key_released(unsigned keycode) {
    std::erase_if(g_held_keys, [keycode](const HeldKey& key) { return key.keycode == keycode && key.seen; });
    for (HeldKey& key : g_held_keys)
        if (key.keycode == keycode) key.released = true;
}

void pointer_button_changed(unsigned button, bool down) {
    const int vk = vk_for_pointer_button(button);
    if (vk == 0) return;
    Button& b = g_buttons[vk];
    if (down) {
        b.seen = b.held && !b.released && b.seen;
        b.held = true;
        b.released = false;
    } else if (b.held) {
        if (b.seen) b = Button{};
        else b.released = true;
    }
}

void end_key_poll() {
    std::erase_if(g_held_keys, [](const HeldKey& key) { return key.released; });
    for (HeldKey& key : g_held_keys) key.seen = true;
    for (Button& b : g_buttons) {
        if (b.released) b = Button{};
        else b.seen = b.held;
    }
}

void release_all_keys() {
    g_held_keys.clear();
    std::fill(std::begin(g_buttons), std::end(g_buttons), Button{});
}

}  // namespace kqp
