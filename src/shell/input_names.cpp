/*
 * Turns console key rows, keyboard key codes and gamepad button masks into the text the remapping
 * dialog shows. Each function falls back to a generic label for a value it cannot name.
 */
#include "shell/input_names.h"

#include <bit>

#include "platform/vk.h"

std::string gba_key_name(unsigned row) {
    static const char* const kNames[10] = {"A Button",    "B Button",   "Select",    "Start",
                                           "D-Pad Right", "D-Pad Left", "D-Pad Up",  "D-Pad Down",
                                           "R Shoulder",  "L Shoulder"};
    return row < 10 ? kNames[row] : "Unknown";
}

std::string virtual_key_name(int32_t code) {
    switch (code) {
    case kqp::vk::kBack: return "Backspace";
    case kqp::vk::kTab: return "Tab";
    case kqp::vk::kReturn: return "Enter";
    case kqp::vk::kShift: return "Shift";
    case kqp::vk::kControl: return "Ctrl";
    case kqp::vk::kMenu: return "Alt";
    case kqp::vk::kSpace: return "Space";
    case kqp::vk::kLeft: return "Left Arrow";
    case kqp::vk::kUp: return "Up Arrow";
    case kqp::vk::kRight: return "Right Arrow";
    case kqp::vk::kDown: return "Down Arrow";
    default: break;
    }
    // Digit and capital-letter keys have codes equal to their ASCII characters, so 'Q' (81) gives
    // "Q". A code with no name, such as 112, gives "VK 112".
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return std::string(1, static_cast<char>(code));
    return "VK " + std::to_string(code);
}

std::string pad_button_name(uint16_t mask) {
    static const char* const kNames[16] = {
        "D-Pad Up",         "D-Pad Down",        "D-Pad Left",       "D-Pad Right",
        "Start / Menu",     "Back / View",       "Left Thumb Press", "Right Thumb Press",
        "LB (Left Bumper)", "RB (Right Bumper)", nullptr,            nullptr,
        "Button A",         "Button B",          "Button X",         "Button Y"};
    // Only a mask with exactly one bit set gets a name, looked up by that bit's index. Bits 10 and
    // 11 have no name, so 1024 gives "Gamepad (1024)". Mask 0 and combinations such as 0x3000 fall
    // through to the numeric form.
    if (std::has_single_bit(mask)) {
        const char* name = kNames[std::countr_zero(mask)];
        if (name != nullptr) return name;
    }
    return "Gamepad (" + std::to_string(mask) + ")";
}
