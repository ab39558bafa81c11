#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/input_frame.h"
#include "core/settings_store.h"
#include "platform/events.h"
#include "platform/window.h"
#include "shell/display_settings.h"
#include "shell/function_keys.h"
#include "shell/hd_text.h"
#include "shell/input_bindings.h"
#include "shell/input_source.h"
#include "shell/loop_requests.h"
#include "shell/presenter.h"
#include "shell/side_panel.h"
#include "shell/view_layout.h"

class IniFile;
struct FrameImage;
struct FrameStatus;
struct WindowAction;

// The main window: a front over its parts (menu bar, display settings, the loop's one-shot
// requests, function keys and presenter). The public members are what the game loop reads.
class Win32Window {
public:
    static constexpr const char* kDefaultTitle = "Tarnvale (Native Recomp)";

    // Never throws: without a window, running stays false and a line goes to standard error.
    // Settings changes are written through `settings`.
    Win32Window(int32_t client_width, int32_t client_height, const char* title, SettingsStore settings);
    ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Once per loop pass: runs queued events (menu commands), polls the input into `input`,
    // ORs its console keys into `keys` and turns hotkeys and function keys into requests.
    // False once the window has been asked to quit.
    bool pump_events(GbaKeys& keys);
    // Window procedure: handles one event addressed to this window (menu command, close).
    void dispatch_event(const kqp::Event& event);
    // Runs a menu command; ids outside the menu table do nothing.
    void on_command(int id);

    // One-shot requests for the game loop: each take hands the request out and clears it.
    std::string take_pending_rom() { return requests_.take_rom(); }
    std::string take_pending_rom_patch() { return requests_.take_rom_patch(); }
    std::string take_pending_save() { return requests_.take_save(); }
    std::string take_pending_load() { return requests_.take_load(); }
    std::string take_pending_replay() { return requests_.take_replay(); }
    bool take_undo_request() { return requests_.take_undo(); }
    bool take_record_toggle_request() { return requests_.take_record_toggle(); }
    bool take_stop_playback_request() { return requests_.take_stop_playback(); }
    bool take_rewind_request() { return requests_.take_rewind(); }
    void set_pending_rom(const std::string& path, const std::string& patch = {}) { requests_.request_rom(path, patch); }
    void set_pending_save(const std::string& path) { requests_.request_save(path); }
    void set_pending_load(const std::string& path) { requests_.request_load(path); }
    void set_pending_replay(const std::string& path) { requests_.request_replay(path); }
    const LoopRequests& requests() const { return requests_; }

    // Indicators the loop sets.
    void set_speed_indicator(int32_t mode);
    void set_recording_indicator(bool value);

    // Display settings: config.ini in, the menu marks and window size out.
    void load_settings(const IniFile& ini);
    // Writes the window's keys into `ini` and saves it to config.ini.
    void save_settings(IniFile& ini);
    // Reads config.ini, writes the window's keys into it and saves it; a config.ini that
    // exists but cannot be read is left alone.
    void save_settings_to_config();
    const DisplaySettings& display() const { return display_; }
    void set_aspect_mode(int32_t mode);
    void set_internal_resolution(int32_t index);
    void set_video_filter(int32_t filter);
    void set_show_hud(bool value);
    void set_sidebar(bool value);
    void set_input_display(bool value);
    void set_hd_text(bool value);
    void set_cheats_enabled(bool value);
    void set_vsync(bool value) { display_.vsync = value; }
    void toggle_fast_forward();
    void set_client_size(int32_t width, int32_t height);

    // Presenter.
    void present_frame(const FrameImage* frame, const FrameStatus* status);
    double monitor_refresh_rate();
    bool wait_vsync();
    const Presenter& presenter() const { return presenter_; }
    // Brings the side panel's cached surface up to `status` at the size of layout.sidebar and
    // gives it for the presenter to place there; null when the rectangle is empty or the
    // surface cannot be made.
    const kqp::Surface* draw_sidebar_panel(const FrameStatus& status, const ViewLayout& layout);

    // The platform window; null when creation failed.
    kqp::Window* handle() const { return window_handle_.get(); }
    InputBindings& bindings() { return bindings_; }
    kq::Win32InputSource& input_source() { return input_source_; }

    // What the loop reads in every pass.
    bool running = false;
    bool rewind_held = false;
    bool fast_forward_held = false;
    bool fast_forward_latch = false;
    InputFrame input;

private:
    void refresh_menu_checks();
    void repaint();
    void run_function_keys();
    // Runs one action of the window's table: `slot` is the state slot of a save or load, and
    // `from_key` tells its key from its menu item.
    void run_action(const WindowAction& action, int slot, bool from_key);
    // The check mark of the action's menu item.
    bool action_checked(const WindowAction& action) const;
    void choose_rom_from_menu();
    void stage_ips_patch();
    void show_about_box();
    void open_remap_dialog();

    SettingsStore settings_;
    std::vector<kqp::MenuItem> menu_;
    std::unique_ptr<kqp::Window> window_handle_;
    std::string base_title_;
    DisplaySettings display_;
    bool hd_pack_tried_ = false;
    HdTextPack hd_pack_;
    LoopRequests requests_;
    FunctionKeys function_keys_;
    bool prev_undo_hotkey_ = false;
    bool recording_indicator_ = false;
    int32_t speed_indicator_ = 0;
    InputBindings bindings_;
    // Reads the platform's keys, gamepad and the pointer over this window.
    kq::Win32InputSource input_source_;
    Presenter presenter_;
    SidePanelCache panel_;
};
