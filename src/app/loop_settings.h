#pragma once
#include <cstdint>
#include <string>
#include <vector>

class IniFile;

// [Rewind] of config.ini, clamped.
struct RewindSettings {
    bool enabled = true;
    int32_t snapshot_interval = 20;  // frames between captures
    int32_t capacity = 240;          // snapshots held
    int32_t max_seconds = 5;
    int32_t window_frames() const;   // max_seconds of console frames, at least 1
};
RewindSettings read_rewind_settings(const IniFile& config);

// One [Randomize] RAM write.
struct RandomizeWrite {
    uint32_t address = 0;
    uint8_t value = 0;
};
struct RandomizeSettings {
    int32_t apply_frame = 90;
    std::vector<RandomizeWrite> writes;
};
// Throws std::invalid_argument or std::out_of_range for a malformed entry, naming the file, the
// section, the key and its value before "invalid stoul argument" or "stoul argument out of range".
RandomizeSettings read_randomize_settings(const IniFile& config, const std::string& file_name = "config.ini");

// Decimal string-to-unsigned in the manner of std::stoul on 32 bits, with its messages.
uint32_t parse_decimal_u32(const std::string& text);
