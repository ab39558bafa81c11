/*
 * Moves the window's settings between config.ini and the live display state. load_settings applies
 * each value through its setter, so menu checks, size and the HD text pack follow. The save paths
 * write the display and binding keys back through the settings store. set_hd_text tries to load
 * the HD pack the first time it is turned on.
 */
#include "shell/win32_window.h"

#include "core/console.h"
#include "core/ini_file.h"
#include "platform/file_io.h"

#include <filesystem>

namespace {

constexpr const char* kHdPackPath = "data/hd/tiles/tiles.ini";

// The pack lives in the working folder, the one that holds config.ini.
std::string hd_pack_path(const std::string& config_path) {
    // The pack sits beside config.ini. For example, "games/config.ini" gives
    // "games/data/hd/tiles/tiles.ini", and a bare "config.ini" gives "data/hd/tiles/tiles.ini".
    return (std::filesystem::path(config_path).parent_path() / kHdPackPath).string();
}

}  // namespace

void Win32Window::load_settings(const IniFile& ini) {
    const DisplaySettings loaded = DisplaySettings::from_config(ini);
    // The aspect preset size comes first; the resolution preset then sets the final size.
    set_aspect_mode(loaded.aspect_mode);
    // Order matters: the resolution preset applied after the aspect preset sets the final size.
    set_internal_resolution(loaded.internal_resolution);
    set_video_filter(loaded.video_filter);
    set_show_hud(loaded.show_hud);
    set_sidebar(loaded.sidebar);
    set_input_display(loaded.input_display);
    // Only a true value goes through set_hd_text and its pack load; a false one leaves
    // display_.hd_text as it stands.
    if (loaded.hd_text) set_hd_text(true);
    set_cheats_enabled(loaded.cheats_enabled);
    display_.vsync = loaded.vsync;
    bindings_.load(ini);
}

void Win32Window::save_settings(IniFile& ini) {
    display_.save(ini);
    bindings_.save(ini);
    settings_.write(ini);
}

void Win32Window::save_settings_to_config() {
    IniFile ini;
    // When read_for_update fails nothing is written, so an unreadable config.ini keeps its
    // contents.
    if (settings_.read_for_update(ini)) save_settings(ini);
}

void Win32Window::set_hd_text(bool value) {
    display_.hd_text = value;
    if (value && !hd_pack_tried_) {
        hd_pack_tried_ = true;  // once per run, also when it fails
        std::string error;
        if (!hd_pack_.load(hd_pack_path(settings_.path()), error)) {
            // A pack that is too large is reported as an error; any other failure counts as "no
            // pack" and goes to standard output.
            if (error == kqp::kFileTooLarge)
                kq::err_line(std::string("HD text: ") + kHdPackPath + " is too large (over 1 MiB); no pack loaded");
            else
                kq::out_line(std::string("HD text: no pack at ") + kHdPackPath + " (run kq-hd-capture to build one)");
        }
    }
    // Runs for both values, so the check mark and the picture follow even when no pack was loaded.
    refresh_menu_checks();
    repaint();
}
