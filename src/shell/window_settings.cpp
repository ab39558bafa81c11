#include "shell/win32_window.h"

#include "core/ini_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kConfigPath = "config.ini";
constexpr const char* kHdPackPath = "data/hd/tiles/tiles.ini";

void print_line(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

void Win32Window::load_settings(const IniFile& ini) {
    const int32_t aspect = ini.get_int("Display", "aspect_ratio", 0);
    const int32_t resolution = ini.get_int("Display", "internal_resolution", 0);
    const int32_t filter = ini.get_int("Display", "video_filter", 1);
    const bool hud = ini.get_int("Display", "show_hud", 1) != 0;
    const bool panel = ini.get_int("Display", "sidebar", 1) != 0;
    const bool display = ini.get_int("Replay", "input_display", 0) != 0;
    const bool hd = ini.get_int("Display", "hd_text", 0) != 0;
    const bool cheats = ini.get_int("Cheats", "enabled", 0) != 0;
    const bool wait_vsync = ini.get_int("Display", "vsync", 1) != 0;

    // The aspect preset size comes first; the resolution preset then sets the final size.
    set_aspect_mode(std::clamp(aspect, 0, 5));
    set_internal_resolution(std::clamp(resolution, 0, 3));
    set_video_filter(std::clamp(filter, 0, 2));
    set_show_hud(hud);
    set_sidebar(panel);
    set_input_display(display);
    if (hd) set_hd_text(true);
    set_cheats_enabled(cheats);
    vsync = wait_vsync;
    bindings.load(ini);
}

void Win32Window::save_settings(IniFile& ini) {
    ini.set_int("Display", "aspect_ratio", aspect_mode);
    ini.set_int("Display", "internal_resolution", internal_resolution);
    ini.set_int("Display", "video_filter", video_filter);
    ini.set_int("Display", "show_hud", show_hud ? 1 : 0);
    ini.set_int("Display", "sidebar", sidebar ? 1 : 0);
    ini.set_int("Display", "vsync", vsync ? 1 : 0);
    ini.set_int("Display", "hd_text", hd_text ? 1 : 0);
    ini.set_int("Cheats", "enabled", cheats_enabled ? 1 : 0);
    ini.set_int("Replay", "input_display", input_display ? 1 : 0);
    if (!pending_rom.empty()) ini.set("Paths", "rom_path", pending_rom);
    bindings.save(ini);
    ini.save(kConfigPath);
}

bool Win32Window::load_config_for_update(IniFile& ini) {
    if (ini.load(kConfigPath)) return true;
    // A config.ini that exists but cannot be read is left alone: rewriting it would drop
    // every key the window does not own. A missing one is created.
    std::error_code ec;
    if (!std::filesystem::exists(kConfigPath, ec) && !ec) return true;
    std::fputs("Settings not saved: cannot read config.ini\n", stderr);
    std::fflush(stderr);
    return false;
}

void Win32Window::save_settings_to_config() {
    IniFile ini;
    if (load_config_for_update(ini)) save_settings(ini);
}

void Win32Window::set_input_display(bool value) {
    input_display = value;
    refresh_menu_checks();
    repaint();
}

void Win32Window::set_hd_text(bool value) {
    hd_text = value;
    if (value && !hd_pack_tried) {
        hd_pack_tried = true;
        // Tried once per run; the pack loader takes over here, and until it exists no pack
        // is ever found.
        print_line(std::string("HD text: no pack at ") + kHdPackPath + " (run kq-hd-capture to build one)");
    }
    refresh_menu_checks();
    repaint();
}
