#include "shell/input_names.h"

#include <bit>

std::string gba_key_name(unsigned row) {
    static const char* const kNames[10] = {"A Button",    "B Button",   "Select",    "Start",
                                           "D-Pad Right", "D-Pad Left", "D-Pad Up",  "D-Pad Down",
                                           "R Shoulder",  "L Shoulder"};
    return row < 10 ? kNames[row] : "Unknown";
}

std::string virtual_key_name(int32_t code) {
    switch (code) {
    case 8: return "Backspace";
    case 9: return "Tab";
    case 13: return "Enter";
    case 16: return "Shift";
    case 17: return "Ctrl";
    case 18: return "Alt";
    case 32: return "Space";
    case 37: return "Left Arrow";
    case 38: return "Up Arrow";
    case 39: return "Right Arrow";
    case 40: return "Down Arrow";
    default: break;
    }
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return std::string(1, static_cast<char>(code));
    return "VK " + std::to_string(code);
}

std::string pad_button_name(uint16_t mask) {
    static const char* const kNames[16] = {
        "D-Pad Up",         "D-Pad Down",        "D-Pad Left",       "D-Pad Right",
        "Start / Menu",     "Back / View",       "Left Thumb Press", "Right Thumb Press",
        "LB (Left Bumper)", "RB (Right Bumper)", nullptr,            nullptr,
        "Button A",         "Button B",          "Button X",         "Button Y"};
    if (std::has_single_bit(mask)) {
        const char* name = kNames[std::countr_zero(mask)];
        if (name != nullptr) return name;
    }
    return "Gamepad (" + std::to_string(mask) + ")";
}
