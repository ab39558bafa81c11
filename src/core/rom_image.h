#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A loaded cartridge image: its path as given and every byte of the file.
struct RomImage {
    std::string path;
    std::vector<uint8_t> bytes;
};

// The decoded cartridge header. Strings drop every 0x00 and 0x20 byte.
struct RomHeaderInfo {
    std::string title;
    std::string game_code;
    std::string maker_code;
    uint8_t fixed_value = 0;
    uint8_t unit_code = 0;
    uint8_t device_type = 0;
    uint8_t version = 0;
    uint8_t complement = 0;
};

inline constexpr std::uintmax_t kMaxRomSize = 32u * 1024 * 1024;

// Throws std::runtime_error ("failed to open ROM: ", "failed to determine ROM size: ",
// "failed to read ROM: ", "ROM is larger than 32 MiB: " + path).
RomImage load_rom_image(const std::string& path);
// Throws std::runtime_error("ROM is too small to contain a GBA header") below 192 bytes.
RomHeaderInfo parse_rom_header(const uint8_t* data, size_t size);
// The "ROM: " start-up line without its newline; bytes outside printable ASCII show as '?'.
std::string format_rom_header_line(const RomHeaderInfo& header);
// True only for the one supported revision (title, codes, version, fixed value, digest).
bool is_supported_rom_revision(const RomImage& image);
// Same check against an explicit expected digest (empty never matches).
bool is_supported_rom_revision(const RomImage& image, const std::string& expected_sha1);
