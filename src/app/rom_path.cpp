/*
 * Settles which ROM file the run uses. settle_rom_path takes the command-line word, else the path
 * stored in config.ini if it still exists, else asks through the injected prompts. It reports
 * whether the result still needs storing, and remember_rom_path stores it.
 */
#include "app/rom_path.h"

#include "core/ini_file.h"
#include "core/settings_store.h"
#include "platform/gui.h"
#include "shell/file_pickers.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// config.ini holds one value per line: a path with a line break cannot be stored.
void require_storable(const std::string& path) {
    // Either a carriage return or a line feed rejects the path.
    if (path.find_first_of("\r\n") != std::string::npos)
        throw std::runtime_error("ROM path contains a line break and cannot be stored in config.ini: " + path);
}

}  // namespace

StartupPrompts desktop_startup_prompts() {
    return {
        [](const std::string& text, const std::string& title) {
            kqp::message_box(nullptr, text, title, kqp::Icon::Information);
        },
        [] { return pick_rom_file(nullptr); },
    };
}

bool path_exists(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
    const int err = errno;
    // Only not-found errors, such as ENOTDIR when a path component is a file, mean absent; any
    // other error, such as EACCES, throws.
    if (err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG) return false;
    throw std::runtime_error("cannot check whether the path exists: " + std::string(std::strerror(err)) + " [" +
                             path + "]");
}

bool settle_rom_path(LaunchOptions& options, const SettingsStore& settings, const StartupPrompts& prompts) {
    // Only the first positional word counts, and it is checked here only for storability, not for
    // existence.
    if (!options.positionals.empty()) {
        options.rom_path = options.positionals.front();
        require_storable(options.rom_path);
        return true;
    }
    IniFile config;
    std::string reason;
    // An unreadable config.ini is not fatal: the prompt then names the reason.
    const bool unreadable = settings.read(config, reason) == SettingsStore::Read::unreadable;
    const std::string configured = config.get("Paths", "rom_path", "");
    if (!configured.empty() && path_exists(configured)) {
        options.rom_path = configured;
        options.pause_at_exit = true;
        // The path is already stored, so there is nothing new to remember.
        return false;
    }
    const std::string why = unreadable ? "config.ini cannot be read (" + reason + ")."
                                       : std::string("No Tarnvale ROM file path configured.");
    prompts.information(why + "\n\nPlease select your Tarnvale (USA) GBA ROM file to continue.", "Kestrune Startup");
    const std::string chosen = prompts.pick_rom();
    // A cancelled picker returns an empty path, which throws.
    if (chosen.empty() || !path_exists(chosen))
        throw std::runtime_error("No valid Tarnvale ROM file selected. Kestrune requires a ROM file to run.");
    require_storable(chosen);
    options.rom_path = chosen;
    options.pause_at_exit = true;
    return true;
}

void remember_rom_path(const SettingsStore& settings, const std::string& rom_path) {
    settings.update([&](IniFile& ini) { ini.set("Paths", "rom_path", rom_path); });
}
