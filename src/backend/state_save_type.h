#pragma once
#include <string>

// A GBA state records the cartridge's save chip as the library numbers it: -1 not yet known (the
// game has not used its save memory), 0 none, 1 SRAM, 2 Flash 64 KiB, 3 Flash 128 KiB, 4 EEPROM,
// 5 EEPROM 512 bytes, 6 SRAM 64 KiB. Loading a state switches the cartridge to the state's chip.
inline constexpr int kSaveTypeUnknown = -1;

// What is wrong with loading a state whose save chip is `state` into a cartridge whose chip is
// `running`: empty when either is not known, or both are of one kind (the library grows a Flash
// 64 KiB chip to 128 KiB, and a 512-byte EEPROM to 8 KiB, as the game uses it).
std::string save_type_fault(int running, int state);
