/*
 * Reads the [Rewind] and [Randomize] sections of an INI file into settings structs and pulls every
 * number into a fixed range. Randomize entries have the form "address:value" and are parsed by a
 * stoul-like 32-bit decimal reader whose errors are thrown again with the file, key and text in
 * front.
 */
#include "app/loop_settings.h"

#include <algorithm>
#include <stdexcept>

#include "app/pacing.h"
#include "core/decimal_text.h"
#include "core/ini_file.h"

int32_t RewindSettings::window_frames() const {
    // The product is truncated, and the floor of 1 keeps a zero or negative max_seconds from
    // giving an empty window.
    return std::max(1, static_cast<int32_t>(max_seconds * kConsoleFrameRate));
}

RewindSettings read_rewind_settings(const IniFile& config) {
    RewindSettings s;
    s.enabled = config.get_int("Rewind", "enabled", 1) != 0;
    // Values outside the range are pulled in rather than rejected: 2 becomes 5 and 500 becomes
    // 120.
    s.snapshot_interval = std::clamp(config.get_int("Rewind", "snapshot_interval", 20), 5, 120);
    s.capacity = std::clamp(config.get_int("Rewind", "capacity", 240), 20, 1200);
    s.max_seconds = std::clamp(config.get_int("Rewind", "max_seconds", 5), 1, 300);
    return s;
}

uint32_t parse_decimal_u32(const std::string& text) {
    const LeadingDecimal d = read_leading_decimal(text, 0xFFFFFFFFull);
    if (d.status == LeadingDecimal::no_number) throw std::invalid_argument("invalid stoul argument");
    if (d.status == LeadingDecimal::too_large) throw std::out_of_range("stoul argument out of range");
    // Like the 32-bit conversion, a minus sign negates in unsigned arithmetic.
    const auto value = static_cast<uint32_t>(d.magnitude);
    // "-1" has magnitude 1 and gives 0xFFFFFFFF.
    return d.negative ? 0u - value : value;
}

RandomizeSettings read_randomize_settings(const IniFile& config, const std::string& file_name) {
    RandomizeSettings s;
    s.apply_frame = std::clamp(config.get_int("Randomize", "apply_frame", 90), 1, 100000);
    // Each of the keys write1 to write64 is tried; gaps are allowed, and an empty entry or one
    // without a colon is skipped without an error.
    for (int n = 1; n <= 64; ++n) {
        const std::string key = "write" + std::to_string(n);
        const std::string text = config.get("Randomize", key, "");
        const auto colon = text.find(':');
        if (text.empty() || colon == std::string::npos) continue;
        // The error names the entry: config.ini [Randomize] write3 = "100:": invalid stoul argument
        const std::string where = file_name + " [Randomize] " + key + " = \"" + text + "\": ";
        RandomizeWrite w;
        try {
            w.address = parse_decimal_u32(text.substr(0, colon));
            // Only the low byte of the value is kept, so "100:300" stores 44, which is 300 & 0xFF.
            w.value = static_cast<uint8_t>(parse_decimal_u32(text.substr(colon + 1)) & 0xFF);
        } catch (const std::out_of_range& e) {
            throw std::out_of_range(where + e.what());
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(where + e.what());
        }
        s.writes.push_back(w);
    }
    return s;
}
