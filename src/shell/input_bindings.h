#pragma once
#include <cstdint>

class IniFile;

// One console key's keyboard key and gamepad buttons.
struct KeyBinding {
    int32_t virtual_key = 0;  // Windows virtual-key code; 0 = no key
    uint16_t pad_mask = 0;    // XInput button bits; 0 = no button
};

// The player's controls, kept in config.ini [Input].
struct InputBindings {
    KeyBinding keys[10];          // rows A, B, Select, Start, Right, Left, Up, Down, R, L
    int32_t controller_index = 0;  // gamepad slot 0..3; anything else means no gamepad
    bool mouse_enabled = false;

    InputBindings() { reset_defaults(); }
    void reset_defaults();
    // Defaults, then every usable [Input] entry of `ini`.
    void load(const IniFile& ini);
    // Writes all 22 [Input] entries; the caller saves the file.
    void save(IniFile& ini) const;
};

// config.ini [Input] entry names of each row.
extern const char* const kBindingKeyEntries[10];
extern const char* const kBindingPadEntries[10];
