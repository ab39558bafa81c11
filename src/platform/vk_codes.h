#pragma once

// Windows virtual-key codes: the one key vocabulary of the program (config.ini [Input] stores them).
namespace kqp {

// The codes one physical key holds down: the generic code, then the sided one (Shift_L gives
// 16 and 160). AltGr gives 17, 162, 18 and 165, as Windows reports it as left Ctrl + right Alt.
struct VkCodes {
    int count = 0;
    int vk[4] = {0, 0, 0, 0};
};

// Codes for a GDK key value; count 0 when the key has no virtual-key code.
VkCodes vk_codes_for_keyval(unsigned keyval);

// Code of a GDK pointer button (1 left, 2 middle, 3 right, 8 back, 9 forward); 0 for others.
int vk_for_pointer_button(unsigned button);

}  // namespace kqp
