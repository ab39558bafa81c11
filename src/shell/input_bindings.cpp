#include "shell/input_bindings.h"

#include "core/ini_file.h"

const char* const kBindingKeyEntries[10] = {"key_a",     "key_b",    "key_select", "key_start", "key_right",
                                            "key_left",  "key_up",   "key_down",   "key_r",     "key_l"};
const char* const kBindingPadEntries[10] = {"pad_a",     "pad_b",    "pad_select", "pad_start", "pad_right",
                                            "pad_left",  "pad_up",   "pad_down",   "pad_r",     "pad_l"};

namespace {

constexpr char kSection[] = "Input";
constexpr int32_t kVkBackspace = 8;
constexpr int32_t kVkShift = 16;
constexpr int kSelectRow = 2;

constexpr KeyBinding kDefaults[10] = {
    {90, 0x1000},  // A: Z, button A
    {88, 0x2000},  // B: X, button B
    {16, 0x0020},  // Select: Shift, Back
    {13, 0x0010},  // Start: Enter, Start
    {39, 0x0008},  // Right
    {37, 0x0004},  // Left
    {38, 0x0001},  // Up
    {40, 0x0002},  // Down
    {69, 0x0200},  // R: E, right shoulder
    {81, 0x0100},  // L: Q, left shoulder
};

}  // namespace

void InputBindings::reset_defaults() {
    for (int i = 0; i < 10; ++i) keys[i] = kDefaults[i];
    controller_index = 0;
    mouse_enabled = false;
}

void InputBindings::load(const IniFile& ini) {
    reset_defaults();
    controller_index = ini.get_int(kSection, "controller_index", 0);
    mouse_enabled = ini.get_int(kSection, "mouse_enabled", 0) != 0;
    for (int i = 0; i < 10; ++i) {
        int32_t v = ini.get_int(kSection, kBindingKeyEntries[i], -1);
        if (v > 0) keys[i].virtual_key = v;
        v = ini.get_int(kSection, kBindingPadEntries[i], -1);
        if (v > 0) keys[i].pad_mask = static_cast<uint16_t>(v & 0xFFFF);
    }
    // Backspace is the fixed rewind key: Select moves back to Shift.
    if (keys[kSelectRow].virtual_key == kVkBackspace) keys[kSelectRow].virtual_key = kVkShift;
}

void InputBindings::save(IniFile& ini) const {
    ini.set_int(kSection, "controller_index", controller_index);
    ini.set_int(kSection, "mouse_enabled", mouse_enabled ? 1 : 0);
    for (int i = 0; i < 10; ++i) {
        ini.set_int(kSection, kBindingKeyEntries[i], keys[i].virtual_key);
        ini.set_int(kSection, kBindingPadEntries[i], keys[i].pad_mask);
    }
}
