#include "backend/state_save_type.h"

namespace {

struct Chip {
    const char* name;
    int kind;  // chips of one kind grow into each other
};

// Null for a number the library does not use: it leaves such a cartridge to find its chip again.
const Chip* chip(int type) {
    static const Chip chips[] = {
        {"none", 0},   {"SRAM", 1},             {"Flash 64 KiB", 2}, {"Flash 128 KiB", 2},
        {"EEPROM", 3}, {"EEPROM 512 bytes", 3}, {"SRAM 64 KiB", 4},
    };
    return type >= 0 && type < static_cast<int>(sizeof chips / sizeof chips[0]) ? &chips[type] : nullptr;
}

}  // namespace

std::string save_type_fault(int running, int state) {
    const Chip* ours = chip(running);
    const Chip* theirs = chip(state);
    if (ours == nullptr || theirs == nullptr || ours->kind == theirs->kind) return {};
    const std::string its = state == 0 ? "it has no save chip" : std::string("its save chip is ") + theirs->name;
    return its + (running == 0 ? ", the cartridge has none" : std::string(", the cartridge's is ") + ours->name);
}
