#pragma once
#include <cstdint>

class IniFile;

// The window's settings kept in config.ini ([Display], [Replay] input_display, [Cheats] enabled).
struct DisplaySettings {
    int32_t aspect_mode = 0;          // 0..4 window presets, 5 stretch
    int32_t internal_resolution = 0;  // 0..3 window presets
    int32_t video_filter = 0;         // 0 nearest, 1 bilinear, 2 Scale2x
    bool show_hud = true;
    bool sidebar = true;
    bool input_display = false;
    bool hd_text = false;
    bool cheats_enabled = false;
    bool vsync = true;

    // The values config.ini gives, with the loaded defaults and clamps.
    static DisplaySettings from_config(const IniFile& ini);
    // Writes every key; the caller saves the file.
    void save(IniFile& ini) const;
};
