#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IniFile;

// One RAM write repeated after every normal frame: `width` bytes (1, 2 or 4) of `value` at `address`.
struct Cheat {
    uint32_t address = 0;
    uint32_t width = 0;
    uint32_t value = 0;
};

struct CheatSet {
    bool enabled = false;       // the loop overwrites it with the window's switch every pass
    std::vector<Cheat> codes;   // valid codes in key order
    bool warned = false;        // a malformed code was reported in this load
};

inline constexpr int kMaxCheatCodes = 64;

// "address:width:value". Each field is decimal, or hexadecimal after "0x"/"0X" (leading spaces
// allowed, nothing may follow the number); the width must be 1, 2 or 4. A negative number wraps
// round and one beyond 32 bits reads as 0xFFFFFFFF. `cheat` is filled only when the text is valid.
bool parse_cheat_code(const std::string& text, Cheat& cheat);

// Reads config.ini [Cheats]: `enabled` and code1..code64 (missing or empty keys skipped). Only
// the first malformed code of a load is reported, on standard error.
void load_cheats(CheatSet& set, const IniFile& ini);

// "Cheats: N code(s) armed" when the set is enabled and holds a code.
void report_armed_cheats(const CheatSet& set);

using CheatWrite8 = std::function<void(uint32_t address, uint8_t value)>;
using CheatWrite16 = std::function<void(uint32_t address, uint16_t value)>;

// Applies every code in order while the set is enabled: width 1 through write8, width 2 through
// write16, width 4 as two 16-bit writes (low half at the address, high half two bytes above).
void apply_cheats(const CheatSet& set, const CheatWrite8& write8, const CheatWrite16& write16);
