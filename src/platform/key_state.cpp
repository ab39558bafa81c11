#include "platform/key_state.h"

#include <algorithm>
#include <vector>

namespace kqp {

namespace {

struct HeldKey {
    unsigned keycode;
    VkCodes codes;
};

std::vector<HeldKey> g_held_keys;
bool g_buttons[7] = {};  // indexed by mouse virtual-key code 1..6

}  // namespace

bool key_down(int vk) {
    if (vk >= 1 && vk <= 6 && g_buttons[vk]) return true;
    for (const HeldKey& key : g_held_keys)
        for (int i = 0; i < key.codes.count; ++i)
            if (key.codes.vk[i] == vk) return true;
    return false;
}

void key_pressed(unsigned keycode, const VkCodes& codes) {
    key_released(keycode);
    if (codes.count > 0) g_held_keys.push_back({keycode, codes});
}

void key_released(unsigned keycode) {
    std::erase_if(g_held_keys, [keycode](const HeldKey& key) { return key.keycode == keycode; });
}

void pointer_button_changed(unsigned button, bool down) {
    const int vk = vk_for_pointer_button(button);
    if (vk != 0) g_buttons[vk] = down;
}

void release_all_keys() {
    g_held_keys.clear();
    std::fill(std::begin(g_buttons), std::end(g_buttons), false);
}

}  // namespace kqp
