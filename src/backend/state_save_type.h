#pragma once
#include <string>

// A GBA state records the cartridge's save chip as the library numbers it: -1 not yet known (the
// game had not used its save memory when the state was made), 0 none, 1 SRAM, 2 Flash 64 KiB,
// 3 Flash 128 KiB, 4 EEPROM, 5 EEPROM 512 bytes, 6 SRAM 64 KiB. Loading a state, an undo point or
// a time-travel point switches the cartridge to the chip it records, "not yet known" included.
inline constexpr int kSaveTypeUnknown = -1;

// What is wrong with loading a state whose save chip is `state` into a cartridge whose chip is
// `running`: empty when either is not known, or both are of one kind (the library grows a Flash
// 64 KiB chip to 128 KiB, and a 512-byte EEPROM to 8 KiB, as the game uses it).
std::string save_type_fault(int running, int state);

// The cartridge's own save chip for one run of a ROM image: the chip the library knows at boot,
// or else the one the library has at the end of the first frame in which the game uses its save
// memory (the library finds a chip, or takes a write to the chip it has, whatever brought that
// chip in). What a state, undo or time travel puts in afterwards does not change it.
class CartridgeChip {
public:
    explicit CartridgeChip(int at_boot = kSaveTypeUnknown) : known_(at_boot) {}
    // A frame ran, the library's chip `before` it and `after` it; `saved` when the library took a
    // write to the save memory during it.
    void frame_ran(int before, int after, bool saved) {
        if (known_ == kSaveTypeUnknown && (before == kSaveTypeUnknown || saved)) known_ = after;
    }
    int known() const { return known_; }

private:
    int known_;
};
