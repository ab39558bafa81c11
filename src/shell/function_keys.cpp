/*
 * Turns raw key state into window-action presses. The constructor collects, once and without
 * duplicates, each key that an action binds with a nonzero code and no hotkey. poll compares each
 * such key with its last state. For the keys that went down since the previous poll, it matches
 * actions whose modifiers exactly equal the Ctrl, Shift and Alt keys currently held. An action
 * with a digit slot gets the held digit key as its value.
 */
#include "shell/function_keys.h"

#include <algorithm>

#include "platform/vk.h"
#include "shell/input_source.h"
#include "shell/window_actions.h"

namespace {

bool read_here(const WindowAction& action) { return action.key.vk != 0 && action.hotkey == 0; }

// Returns 0 when the 0 key or no digit is held. Otherwise the lowest held digit wins.
int slot_digit(kq::InputDevices& devices) {
    if (devices.key_down(kqp::vk::k0)) return 0;
    for (int digit = 1; digit <= 9; ++digit) {
        if (devices.key_down(kqp::vk::k0 + digit)) return digit;
    }
    return 0;
}

unsigned held_mods(kq::InputDevices& devices) {
    unsigned mods = 0;
    if (devices.key_down(kqp::vk::kControl)) mods |= chord_mod::kCtrl;
    if (devices.key_down(kqp::vk::kShift)) mods |= chord_mod::kShift;
    if (devices.key_down(kqp::vk::kMenu)) mods |= chord_mod::kAlt;
    return mods;
}

}  // namespace

FunctionKeys::FunctionKeys() {
    for (const WindowAction& action : window_actions()) {
        const int vk = action.key.vk;
        const bool known = std::any_of(down_.begin(), down_.end(), [vk](const auto& key) { return key.first == vk; });
        if (read_here(action) && !known) down_.emplace_back(vk, false);
    }
}

std::vector<FunctionKeys::Press> FunctionKeys::poll(kq::InputDevices& devices) {
    std::vector<int> went_down;
    // Every key's state is stored on each poll, so a key held across several polls yields a single
    // press.
    for (auto& [vk, down] : down_) {
        const bool now = devices.key_down(vk);
        if (now && !down) went_down.push_back(vk);
        down = now;
    }
    std::vector<Press> presses;
    if (went_down.empty()) return presses;
    const unsigned mods = held_mods(devices);
    for (const WindowAction& action : window_actions()) {
        // Modifiers must match exactly, so Ctrl+F5 does not trigger an action bound to plain F5.
        if (!read_here(action) || action.key.mods != mods) continue;
        if (std::find(went_down.begin(), went_down.end(), action.key.vk) == went_down.end()) continue;
        // One key can produce several presses when several actions share it and its modifiers.
        presses.push_back({&action, action.digit_slot ? slot_digit(devices) : action.value});
    }
    return presses;
}
