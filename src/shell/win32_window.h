#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "shell/input_bindings.h"
#include "shell/input_frame.h"
#include "shell/input_source.h"
#include "shell/view_layout.h"

class IniFile;
struct FrameImage;
struct FrameStatus;

// The main window: menu bar, display settings, the one-shot requests that menus raise for
// the game loop, and the presenter's state. Members are public because the loop reads
// several of them directly.
class Win32Window {
public:
    static constexpr const char* kDefaultTitle = "Tarnvale (Native Recomp)";
    // Side panel colours (0x00RRGGBB): background, accent, separator, and black.
    static constexpr uint32_t kBrushColours[4] = {0x0D1117, 0x4A90E2, 0x2D3746, 0x000000};

    // Never throws: without a window, running stays false and a line goes to standard error.
    Win32Window(int32_t client_width, int32_t client_height, const char* title);
    ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Window procedure: handles one event addressed to this window (menu command, close).
    void dispatch_event(const kqp::Event& event);
    // Once per loop pass: runs queued events (menu commands), polls the input into `input`,
    // ORs its console keys into `keys` and turns hotkeys and function keys into requests.
    // False once the window has been asked to quit.
    bool pump_events(GbaKeys& keys);
    // Runs a menu command; ids outside the menu table do nothing.
    void on_command(int id);

    void refresh_menu_checks();
    void set_client_size(int32_t width, int32_t height);
    void set_aspect_mode(int32_t mode);
    void set_internal_resolution(int32_t index);
    void set_video_filter(int32_t filter);
    void set_show_hud(bool value);
    void set_sidebar(bool value);
    void toggle_show_hud();
    void toggle_sidebar();

    // Requests and indicators.
    void set_pending_rom(const std::string& path);
    void set_pending_save(const std::string& path);
    void set_pending_load(const std::string& path);
    void set_pending_replay(const std::string& path);
    // One-shot requests for the game loop: each take hands the request out and clears it.
    std::string take_pending_rom();
    std::string take_pending_save();
    std::string take_pending_load();
    std::string take_pending_replay();
    bool take_undo_request();
    bool take_record_toggle_request();
    bool take_stop_playback_request();
    bool take_rewind_request();
    void toggle_fast_forward();
    void set_speed_indicator(int32_t mode);
    void set_recording_indicator(bool value);

    // Settings kept in config.ini.
    void load_settings(const IniFile& ini);
    void save_settings(IniFile& ini);
    // Loads config.ini, writes the window's keys into it and saves it.
    void save_settings_to_config();
    // Loads config.ini for an update; false (with a line on standard error) when the file
    // exists but cannot be read.
    static bool load_config_for_update(IniFile& ini);
    void set_input_display(bool value);
    void set_hd_text(bool value);
    void set_cheats_enabled(bool value);

    // Presenter.
    void present_frame(const FrameImage* frame, const FrameStatus* status);
    bool ensure_back_buffer(int32_t width, int32_t height);
    double monitor_refresh_rate();
    bool wait_vsync();

    // The platform window (null when creation failed); stands for the window and its device context.
    std::unique_ptr<kqp::Window> window_handle;
    std::vector<kqp::MenuItem> menu;
    bool running = false;
    int32_t initial_client_width = 0;
    int32_t initial_client_height = 0;
    int32_t aspect_mode = 0;
    int32_t internal_resolution = 0;
    int32_t video_filter = 0;
    bool show_hud = true;
    bool sidebar = true;
    bool input_display = false;
    bool hd_text = false;
    bool cheats_enabled = false;
    bool hd_pack_tried = false;
    // hd_pack (the HD glyph pack) joins here with the pack loader.
    bool prev_f2 = false, prev_f4 = false, prev_f6 = false, prev_f7 = false, prev_f8 = false;
    std::string pending_rom;
    std::string pending_save;
    std::string pending_load;
    bool prev_f5 = false, prev_f9 = false;
    bool rewind_held = false;
    bool fast_forward_held = false;
    bool fast_forward_latch = false;
    bool rewind_request = false;
    bool undo_request = false;
    bool prev_undo_hotkey = false;
    bool record_toggle_request = false;
    bool stop_playback_request = false;
    std::string pending_replay;
    bool recording_indicator = false;
    int32_t speed_indicator = 0;
    std::string base_title;
    InputBindings bindings;
    // Reads the platform's keys, gamepad and the pointer over this window.
    kq::Win32InputSource input_source;
    InputFrame input;
    std::vector<uint32_t> scratch;
    int32_t cached_client_width = 0;
    int32_t cached_client_height = 0;
    int32_t cached_aspect_mode = 0;
    bool sidebar_visible = true;
    ViewRect game_rect;
    std::unique_ptr<kqp::Surface> back_buffer;
    int32_t back_width = 0;
    int32_t back_height = 0;
    bool clear_needed = true;
    bool vsync = true;
    std::unique_ptr<kqp::Surface> panel_buffer;
    int32_t panel_width = 0;
    int32_t panel_height = 0;

private:
    void repaint();
    void choose_rom_from_menu();
    void stage_ips_patch();
    void show_about_box();
    void run_function_keys();
    int quick_slot_digit();
};
