/*
 * Keeps one keyboard key and one gamepad mask for each console key row, and reads or writes them
 * in the [Input] section together with the controller slot and the mouse switch. Loading always
 * starts from the defaults, so a missing entry keeps the default value.
 */
#include "shell/input_bindings.h"

#include "core/gba_keys.h"
#include "core/ini_file.h"
#include "platform/gamepad.h"
#include "platform/vk.h"

const char* const kBindingKeyEntries[10] = {"key_a",     "key_b",    "key_select", "key_start", "key_right",
                                            "key_left",  "key_up",   "key_down",   "key_r",     "key_l"};
const char* const kBindingPadEntries[10] = {"pad_a",     "pad_b",    "pad_select", "pad_start", "pad_right",
                                            "pad_left",  "pad_up",   "pad_down",   "pad_r",     "pad_l"};

namespace {

constexpr char kSection[] = "Input";
// The row index of Select in the A, B, Select, Start, ... order shared by kDefaults and both
// entry-name tables.
constexpr int kSelectRow = 2;

using namespace kqp;
// The rows follow the same order as kBindingKeyEntries and kBindingPadEntries, so index i
// describes one console key in all three tables.
constexpr KeyBinding kDefaults[gba_key::kCount] = {
    {'Z', pad::kA},                       // A
    {'X', pad::kB},                       // B
    {vk::kShift, pad::kBack},             // Select
    {vk::kReturn, pad::kStart},           // Start
    {vk::kRight, pad::kRight},            // Right
    {vk::kLeft, pad::kLeft},              // Left
    {vk::kUp, pad::kUp},                  // Up
    {vk::kDown, pad::kDown},              // Down
    {'E', pad::kRightShoulder},           // R
    {'Q', pad::kLeftShoulder},            // L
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
        // Only positive values are used; 0 or a negative entry keeps the default rather than
        // clearing the binding.
        if (v > 0) keys[i].virtual_key = v;
        v = ini.get_int(kSection, kBindingPadEntries[i], -1);
        // Only the low 16 bits are kept. An entry of 65536 is positive, but it becomes mask 0,
        // which leaves the row without a button.
        if (v > 0) keys[i].pad_mask = static_cast<uint16_t>(v & 0xFFFF);
    }
    // Backspace is the fixed rewind key: Select moves back to Shift.
    if (keys[kSelectRow].virtual_key == kqp::vk::kBack) keys[kSelectRow].virtual_key = kqp::vk::kShift;
}

// The controller slot is written exactly as stored, even when it is outside 0..3.
void InputBindings::save(IniFile& ini) const {
    ini.set_int(kSection, "controller_index", controller_index);
    ini.set_int(kSection, "mouse_enabled", mouse_enabled ? 1 : 0);
    for (int i = 0; i < 10; ++i) {
        ini.set_int(kSection, kBindingKeyEntries[i], keys[i].virtual_key);
        ini.set_int(kSection, kBindingPadEntries[i], keys[i].pad_mask);
    }
}
