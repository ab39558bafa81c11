/*
 * Parses "address:width:value" cheat codes from the ini file's Cheats section into a CheatSet,
 * then writes them through caller-supplied 8- and 16-bit writers. Each field is decimal, or
 * hexadecimal with a 0x prefix, converted to 32 bits the way strtoul does; the width must be 1, 2
 * or 4.
 */
#include "core/cheat_codes.h"

#include "core/console.h"
#include "core/ini_file.h"

namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 99 is above every base used, so the digit loop stops at any non-digit.
    return 99;
}

// The C library's unsigned-long conversion with a 32-bit result: white space, a sign and, in
// base 16, an optional "0x" are accepted; the number must end exactly at `end`.
bool convert_u32(const char* p, const char* end, int base, uint32_t& out) {
    while (p < end && is_white(*p)) ++p;
    bool negative = false;
    // A leading minus wraps the way strtoul does: "-1" gives 0xFFFFFFFF.
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // The 0x is skipped only when a hex digit follows. In "0xg" the 0 is read as a digit and the
    // trailing "xg" makes the field fail.
    if (base == 16 && end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit_value(p[2]) < 16)
        p += 2;
    const char* digits = p;
    uint64_t magnitude = 0;
    bool too_large = false;
    for (; p < end && digit_value(*p) < base; ++p) {
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit_value(*p));
        // Clamping keeps magnitude from overflowing on long inputs; any overflow yields 0xFFFFFFFF
        // whatever the sign.
        if (magnitude > 0xFFFFFFFFull) {
            too_large = true;
            magnitude = 0xFFFFFFFFull;
        }
    }
    // A field is rejected when it has no digits or anything follows the number, trailing spaces
    // included.
    if (p == digits || p != end) return false;
    if (too_large) out = 0xFFFFFFFFu;
    else out = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(magnitude)) : static_cast<uint32_t>(magnitude);
    return true;
}

bool read_field(const std::string& text, size_t begin, size_t end, uint32_t& out) {
    if (begin >= end) return false;
    const char* p = text.data() + begin;
    const char* stop = text.data() + end;
    while (p < stop && *p == ' ') ++p;
    int base = 10;
    // A 0x prefix picks base 16; otherwise the field is decimal, so "010" is ten.
    if (stop - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        base = 16;
    }
    if (p == stop) return false;
    return convert_u32(p, stop, base, out);
}

}  // namespace

bool parse_cheat_code(const std::string& text, Cheat& cheat) {
    if (text.empty()) return false;
    const size_t first = text.find(':');
    // Both colons must be present with text after the first. For example, "0x02000000:1:5" parses
    // as address 0x02000000, width 1, value 5.
    if (first == std::string::npos || first + 1 >= text.size()) return false;
    const size_t second = text.find(':', first + 1);
    if (second == std::string::npos) return false;
    Cheat parsed;
    if (!read_field(text, 0, first, parsed.address)) return false;
    if (!read_field(text, first + 1, second, parsed.width)) return false;
    if (parsed.width != 1 && parsed.width != 2 && parsed.width != 4) return false;
    if (!read_field(text, second + 1, text.size(), parsed.value)) return false;
    cheat = parsed;
    return true;
}

void load_cheats(CheatSet& set, const IniFile& ini) {
    set.enabled = ini.get_int("Cheats", "enabled", 0) != 0;
    set.codes.clear();
    set.warned = false;
    // Keys code1 to codeN are read in order; empty or missing keys are skipped, so gaps are
    // allowed.
    for (int n = 1; n <= kMaxCheatCodes; ++n) {
        const std::string text = ini.get("Cheats", "code" + std::to_string(n), "");
        if (text.empty()) continue;
        Cheat cheat;
        if (parse_cheat_code(text, cheat)) {
            set.codes.push_back(cheat);
        } else if (!set.warned) {
            set.warned = true;
            kq::err_linef("Cheats: skipping malformed code '%s' (want address:width:value)", text.c_str());
        }
    }
}

void report_armed_cheats(const CheatSet& set) {
    if (set.enabled && !set.codes.empty()) kq::out_linef("Cheats: %zu code(s) armed", set.codes.size());
}

void apply_cheats(const CheatSet& set, const CheatWrite8& write8, const CheatWrite16& write16) {
    if (!set.enabled) return;
    for (const Cheat& c : set.codes) {
        if (c.width == 1) {
            write8(c.address, static_cast<uint8_t>(c.value));
        } else if (c.width == 2) {
            write16(c.address, static_cast<uint16_t>(c.value));
        } else {
            write16(c.address, static_cast<uint16_t>(c.value));
            write16(c.address + 2, static_cast<uint16_t>(c.value >> 16));
        }
    }
}
