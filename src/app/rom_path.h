#pragma once
#include <functional>
#include <string>

#include "app/launch_options.h"

class SettingsStore;

// The start-up dialogs, replaceable in tests.
struct StartupPrompts {
    std::function<void(const std::string& text, const std::string& title)> information;
    std::function<std::string()> pick_rom;
};

// The desktop prompts: an information box and the ROM file picker, both without owner.
StartupPrompts desktop_startup_prompts();

// Whether a file-system entry exists. Not-found kinds of failure mean absent; any other
// failure throws std::runtime_error naming "exists" and the system's error text.
bool path_exists(const std::string& path);

// Settles options.rom_path from the positional word, config.ini [Paths] rom_path or the
// prompts. True when the path is new to config.ini: it is stored (remember_rom_path) only once
// the ROM has booted (with --trace, once its image has loaded). Sets pause_at_exit when the path
// came from config.ini or the picker.
// Throws on no choice.
bool settle_rom_path(LaunchOptions& options, const SettingsStore& settings, const StartupPrompts& prompts);

// Stores the ROM path in config.ini; a config.ini that cannot be read is left alone (with a line
// on standard error).
void remember_rom_path(const SettingsStore& settings, const std::string& rom_path);
