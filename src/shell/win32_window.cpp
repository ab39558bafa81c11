/*
 * Owns the application window and its display settings. It builds the main menu, creates the
 * platform window, handles close and menu command events, and updates menu check marks after each
 * setting change. Frames reach the window through the presenter, which calls back into
 * draw_sidebar_panel for the side panel surface kept in panel_. When window creation fails,
 * running stays false and window_handle_ stays null, and the methods that depend on them return
 * early.
 */
#include "shell/win32_window.h"

#include <iterator>

#include "core/console.h"
#include "core/frame_image.h"
#include "core/ini_file.h"
#include "shell/main_menu.h"
#include "shell/platform_input_devices.h"
#include "shell/window_actions.h"

namespace {

struct Preset {
    int32_t width, height;
};
// Indexed by aspect mode 0 to 4; each size has that mode's ratio from aspect_ratio_of, e.g.
// 960x720 is 4:3, and mode 5 has no entry.
constexpr Preset kAspectPresets[] = {{960, 640}, {960, 720}, {1152, 648}, {1260, 540}, {1134, 540}};
// Indexed by internal resolution; each is 480x320 scaled by 1, 2, 2.5 or 3.
constexpr Preset kResolutionPresets[] = {{480, 320}, {960, 640}, {1200, 800}, {1440, 960}};

}  // namespace

Win32Window::Win32Window(int32_t client_width, int32_t client_height, const char* title, SettingsStore settings)
    : settings_(std::move(settings)),
      base_title_(title != nullptr ? title : kDefaultTitle),
      input_source_(std::make_unique<kq::PlatformInputDevices>(
          // No pointer while a menu, a dialog or a grab holds the input.
          [this](int32_t& x, int32_t& y) {
              return window_handle_ && !window_handle_->input_taken() && window_handle_->cursor_client_pos(x, y);
          })) {
    menu_ = build_main_menu();
    // The presenter asks for the side panel through this callback, which returns the cached
    // surface or null.
    presenter_.set_side_panel(
        [this](const FrameStatus& status, const ViewLayout& layout) { return draw_sidebar_panel(status, layout); });
    presenter_.set_hd_pack(&hd_pack_);

    int error_code = 0;
    // menu_ is passed to create, so it is built first.
    window_handle_ = kqp::Window::create(client_width, client_height, title != nullptr ? title : "", menu_, &error_code);
    if (!window_handle_) {
        kq::err_linef("CreateWindowExA failed, error code: %d", error_code);
        return;
    }
    running = true;
    // Check marks are set only once the window exists, because refresh_menu_checks needs a handle
    // with a menu.
    refresh_menu_checks();
}

// Releases the window in the destructor body, before any member is destroyed.
Win32Window::~Win32Window() { window_handle_.reset(); }

void Win32Window::dispatch_event(const kqp::Event& event) {
    // Events from any other window are ignored.
    if (!window_handle_ || event.source != window_handle_.get()) return;
    switch (event.type) {
        case kqp::Event::Type::Close: kqp::post_quit(); break;
        case kqp::Event::Type::Command: on_command(event.id); break;
        default: break;
    }
}

void Win32Window::refresh_menu_checks() {
    if (!window_handle_ || !window_handle_->has_menu()) return;
    for (const WindowAction& action : window_actions())
        if (action.check) window_handle_->set_checked(action.id, action_checked(action));
}

void Win32Window::repaint() {
    if (window_handle_) window_handle_->invalidate();
}

void Win32Window::set_client_size(int32_t width, int32_t height) {
    if (window_handle_) window_handle_->set_client_size(width, height);
}

void Win32Window::set_aspect_mode(int32_t mode) {
    display_.aspect_mode = mode;
    refresh_menu_checks();
    // Modes outside the preset table, such as stretch, keep the current client size.
    if (mode >= 0 && mode < int32_t(std::size(kAspectPresets))) {
        set_client_size(kAspectPresets[mode].width, kAspectPresets[mode].height);
    }
    repaint();
}

void Win32Window::set_internal_resolution(int32_t index) {
    display_.internal_resolution = index;
    refresh_menu_checks();
    if (index >= 0 && index < int32_t(std::size(kResolutionPresets))) {
        set_client_size(kResolutionPresets[index].width, kResolutionPresets[index].height);
    }
    repaint();
}

void Win32Window::set_video_filter(int32_t filter) {
    display_.video_filter = filter;
    refresh_menu_checks();
    repaint();
}

void Win32Window::set_show_hud(bool value) {
    display_.show_hud = value;
    refresh_menu_checks();
    repaint();
}

void Win32Window::set_sidebar(bool value) {
    display_.sidebar = value;
    refresh_menu_checks();
    repaint();
}

void Win32Window::set_input_display(bool value) {
    display_.input_display = value;
    refresh_menu_checks();
    repaint();
}

void Win32Window::set_cheats_enabled(bool value) {
    display_.cheats_enabled = value;
    refresh_menu_checks();
}

void Win32Window::toggle_fast_forward() {
    fast_forward_latch = !fast_forward_latch;
    refresh_menu_checks();
    kq::out_line(std::string("Fast-forward ") + (fast_forward_latch ? "ON (toggle)" : "OFF"));
}

void Win32Window::set_speed_indicator(int32_t mode) {
    // An unchanged mode returns before touching the title; the mode is stored even when there is
    // no window.
    if (mode == speed_indicator_) return;
    speed_indicator_ = mode;
    if (!window_handle_) return;
    std::string title = base_title_;
    // Negative modes mark rewinding, positive ones fast forward, and 0 restores the plain title.
    if (mode < 0) title += "  << TIME TRAVEL";
    else if (mode > 0) title += "  >> FAST FORWARD";
    window_handle_->set_title(title);
}

void Win32Window::set_recording_indicator(bool value) {
    recording_indicator_ = value;
    refresh_menu_checks();
}

void Win32Window::present_frame(const FrameImage* frame, const FrameStatus* status) {
    if (!running || !window_handle_ || frame == nullptr) return;
    presenter_.present(*window_handle_, *frame, status, display_);
}

const kqp::Surface* Win32Window::draw_sidebar_panel(const FrameStatus& status, const ViewLayout& layout) {
    return update_sidebar_panel(panel_, status, layout.sidebar.width, layout.sidebar.height);
}

double Win32Window::monitor_refresh_rate() {
    if (!window_handle_) return 0;
    return window_handle_->refresh_rate_hz();
}

bool Win32Window::wait_vsync() {
    // Returns false without waiting unless the window is running with vsync on.
    if (!running || !display_.vsync || !window_handle_) return false;
    return Presenter::wait_vsync(*window_handle_);
}
