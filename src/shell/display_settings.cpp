/*
 * Loads and stores DisplaySettings through IniFile by section and key. from_config starts from a
 * default-built struct and reads each value with its own fallback. It clamps the three choice
 * fields into their ranges and treats any nonzero number as true. save writes every field back,
 * with booleans as 1 or 0.
 */
#include "shell/display_settings.h"

#include <algorithm>

#include "core/ini_file.h"

DisplaySettings DisplaySettings::from_config(const IniFile& ini) {
    DisplaySettings s;
    // Out-of-range values clamp rather than fall back. For example, aspect_ratio=9 loads as 5 and
    // -1 loads as 0.
    s.aspect_mode = std::clamp(ini.get_int("Display", "aspect_ratio", 0), 0, 5);
    s.internal_resolution = std::clamp(ini.get_int("Display", "internal_resolution", 0), 0, 3);
    // When the key is missing, the value loads as 1 (bilinear), not as the member default of 0.
    s.video_filter = std::clamp(ini.get_int("Display", "video_filter", 1), 0, 2);
    s.show_hud = ini.get_int("Display", "show_hud", 1) != 0;
    s.sidebar = ini.get_int("Display", "sidebar", 1) != 0;
    s.input_display = ini.get_int("Replay", "input_display", 0) != 0;
    s.hd_text = ini.get_int("Display", "hd_text", 0) != 0;
    s.cheats_enabled = ini.get_int("Cheats", "enabled", 0) != 0;
    s.vsync = ini.get_int("Display", "vsync", 1) != 0;
    return s;
}

// Values that are out of range in the struct are written as they stand, because only from_config
// clamps.
void DisplaySettings::save(IniFile& ini) const {
    ini.set_int("Display", "aspect_ratio", aspect_mode);
    ini.set_int("Display", "internal_resolution", internal_resolution);
    ini.set_int("Display", "video_filter", video_filter);
    ini.set_int("Display", "show_hud", show_hud ? 1 : 0);
    ini.set_int("Display", "sidebar", sidebar ? 1 : 0);
    ini.set_int("Display", "vsync", vsync ? 1 : 0);
    ini.set_int("Display", "hd_text", hd_text ? 1 : 0);
    ini.set_int("Cheats", "enabled", cheats_enabled ? 1 : 0);
    ini.set_int("Replay", "input_display", input_display ? 1 : 0);
}
