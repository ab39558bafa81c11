// Which save chip of a state a cartridge takes, by the numbers the library records.
#include <string>

#include <gtest/gtest.h>

#include "backend/state_save_type.h"

namespace {

TEST(StateSaveType, AStateOfAnotherChipIsRefusedOnceTheCartridgesIsKnown) {
    struct Case {
        int running, state;
        const char* fault;  // "" when the state may load
    } cases[] = {
        // Another chip.
        {1, 2, "its save chip is Flash 64 KiB, the cartridge's is SRAM"},
        {1, 3, "its save chip is Flash 128 KiB, the cartridge's is SRAM"},
        {1, 4, "its save chip is EEPROM, the cartridge's is SRAM"},
        {1, 5, "its save chip is EEPROM 512 bytes, the cartridge's is SRAM"},
        {1, 6, "its save chip is SRAM 64 KiB, the cartridge's is SRAM"},
        {1, 0, "it has no save chip, the cartridge's is SRAM"},
        {0, 1, "its save chip is SRAM, the cartridge has none"},
        {2, 4, "its save chip is EEPROM, the cartridge's is Flash 64 KiB"},
        {4, 3, "its save chip is Flash 128 KiB, the cartridge's is EEPROM"},
        {6, 1, "its save chip is SRAM, the cartridge's is SRAM 64 KiB"},
        // The same chip, or one the library grows into the other as the game uses it.
        {1, 1, ""},
        {0, 0, ""},
        {2, 3, ""},
        {3, 2, ""},
        {4, 5, ""},
        {5, 4, ""},
        // The game has not used its save memory yet, or the state was made before it had.
        {-1, 2, ""},
        {-1, 0, ""},
        {1, -1, ""},
        {-1, -1, ""},
        // A number the library does not use names no chip.
        {1, 7, ""},
        {1, 0x7F, ""},
        {1, -2, ""},
        {9, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.running) + " running, state " + std::to_string(c.state));
        EXPECT_EQ(save_type_fault(c.running, c.state), c.fault);
    }
}

}  // namespace
