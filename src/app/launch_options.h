#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the command line asks for.
struct LaunchOptions {
    std::string rom_path;
    bool pause_at_exit = false;
    bool trace = false;
    bool play = true;
    int32_t frame_limit = 0;
    bool rewind_smoke = false;
    std::string ips_path;
    std::string replay_path;
    std::string oam_log_path;
    std::vector<std::string> positionals;
};

inline constexpr const char* kUsageText = "usage: tarnvale-native [path-to-gba-rom] [--trace] [--play] [--frames N]";

// Parses the words after the program name. Throws std::invalid_argument("invalid stoi argument"),
// std::out_of_range("stoi argument out of range") for a bad frame count and std::runtime_error
// with the usage text when more than one positional word is given.
LaunchOptions parse_launch_options(const std::vector<std::string>& words);

// Decimal string-to-int in the manner of std::stoi, with its messages.
int32_t parse_decimal_int(const std::string& text);
