#pragma once
#include <cstdint>
#include <string>

// Display names of the controls, as the remapping dialog shows them.
std::string gba_key_name(unsigned row);          // "A Button" .. "L Shoulder"; "Unknown" past row 9
std::string virtual_key_name(int32_t code);      // "Backspace", "Left Arrow", "Z", ...; else "VK " + code
std::string pad_button_name(uint16_t mask);      // one named button; else "Gamepad (" + mask + ")"
