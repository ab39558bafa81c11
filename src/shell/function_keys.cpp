#include "shell/function_keys.h"

#include "platform/vk.h"
#include "shell/input_source.h"

namespace {

constexpr int kKeyCodes[FunctionKeys::kCount] = {kqp::vk::kF5, kqp::vk::kF9, kqp::vk::kF2, kqp::vk::kF4,
                                                 kqp::vk::kF6, kqp::vk::kF7, kqp::vk::kF8};

int slot_digit(kq::InputDevices& devices) {
    if (devices.key_down(kqp::vk::k0)) return 0;
    for (int digit = 1; digit <= 9; ++digit) {
        if (devices.key_down(kqp::vk::k0 + digit)) return digit;
    }
    return 0;
}

}  // namespace

FunctionKeys::Presses FunctionKeys::poll(kq::InputDevices& devices) {
    Presses presses;
    for (int k = 0; k < kCount; ++k) {
        const bool down = devices.key_down(kKeyCodes[k]);
        presses.pressed[k] = down && !down_[k];
        down_[k] = down;
    }
    if (presses.pressed[kQuickSave] || presses.pressed[kQuickLoad]) presses.slot = slot_digit(devices);
    return presses;
}
