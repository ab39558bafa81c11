#include "shell/win32_window.h"

#include "core/ini_file.h"
#include "shell/main_menu.h"
#include "shell/platform_input_devices.h"

#include <cstdio>
#include <iterator>

namespace {

struct Preset {
    int32_t width, height;
};
constexpr Preset kAspectPresets[] = {{960, 640}, {960, 720}, {1152, 648}, {1260, 540}, {1134, 540}};
constexpr Preset kResolutionPresets[] = {{480, 320}, {960, 640}, {1200, 800}, {1440, 960}};

void print_line(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

Win32Window::Win32Window(int32_t client_width, int32_t client_height, const char* title)
    : initial_client_width(client_width),
      initial_client_height(client_height),
      base_title(title != nullptr ? title : kDefaultTitle),
      input_source(std::make_unique<kq::PlatformInputDevices>(
          [this](int32_t& x, int32_t& y) { return window_handle && window_handle->cursor_client_pos(x, y); })) {
    menu = build_main_menu();
    scratch.assign(size_t(480) * 320, 0);
    bindings.reset_defaults();

    int error_code = 0;
    window_handle = kqp::Window::create(client_width, client_height, title != nullptr ? title : "", menu, &error_code);
    if (!window_handle) {
        std::fprintf(stderr, "CreateWindowExA failed, error code: %d\n", error_code);
        std::fflush(stderr);
        return;
    }
    running = true;
    refresh_menu_checks();
}

Win32Window::~Win32Window() {
    back_buffer.reset();
    panel_buffer.reset();
    window_handle.reset();
}

void Win32Window::dispatch_event(const kqp::Event& event) {
    if (!window_handle || event.source != window_handle.get()) return;
    switch (event.type) {
        case kqp::Event::Type::Close: kqp::post_quit(); break;
        case kqp::Event::Type::Command: on_command(event.id); break;
        default: break;
    }
}

void Win32Window::refresh_menu_checks() {
    if (!window_handle || !window_handle->has_menu()) return;
    kqp::Window& w = *window_handle;
    for (int i = 0; i <= 5; ++i) w.set_checked(menu_id::kAspect0 + i, aspect_mode == i);
    for (int i = 0; i <= 3; ++i) w.set_checked(menu_id::kResolution0 + i, internal_resolution == i);
    for (int i = 0; i <= 2; ++i) w.set_checked(menu_id::kFilter0 + i, video_filter == i);
    w.set_checked(menu_id::kShowHud, show_hud);
    w.set_checked(menu_id::kShowSidebar, sidebar);
    w.set_checked(menu_id::kInputDisplay, input_display);
    w.set_checked(menu_id::kHdText, hd_text);
    w.set_checked(menu_id::kCheats, cheats_enabled);
    w.set_checked(menu_id::kRecordReplay, recording_indicator);
    w.set_checked(menu_id::kFastForward, fast_forward_latch);
}

void Win32Window::repaint() {
    if (window_handle) window_handle->invalidate();
}

void Win32Window::set_client_size(int32_t width, int32_t height) {
    if (window_handle) window_handle->set_client_size(width, height);
}

void Win32Window::set_aspect_mode(int32_t mode) {
    aspect_mode = mode;
    refresh_menu_checks();
    if (mode >= 0 && mode < int32_t(std::size(kAspectPresets))) {
        set_client_size(kAspectPresets[mode].width, kAspectPresets[mode].height);
    }
    repaint();
}

void Win32Window::set_internal_resolution(int32_t index) {
    internal_resolution = index;
    refresh_menu_checks();
    if (index >= 0 && index < int32_t(std::size(kResolutionPresets))) {
        set_client_size(kResolutionPresets[index].width, kResolutionPresets[index].height);
    }
    repaint();
}

void Win32Window::set_video_filter(int32_t filter) {
    video_filter = filter;
    refresh_menu_checks();
    repaint();
}

void Win32Window::set_show_hud(bool value) {
    show_hud = value;
    refresh_menu_checks();
    repaint();
}

void Win32Window::set_sidebar(bool value) {
    sidebar = value;
    refresh_menu_checks();
    repaint();
}

void Win32Window::toggle_show_hud() { set_show_hud(!show_hud); }
void Win32Window::toggle_sidebar() { set_sidebar(!sidebar); }

void Win32Window::set_pending_rom(const std::string& path) { pending_rom = path; }
void Win32Window::set_pending_save(const std::string& path) { pending_save = path; }
void Win32Window::set_pending_load(const std::string& path) { pending_load = path; }
void Win32Window::set_pending_replay(const std::string& path) { pending_replay = path; }

void Win32Window::toggle_fast_forward() {
    fast_forward_latch = !fast_forward_latch;
    refresh_menu_checks();
    print_line(std::string("Fast-forward ") + (fast_forward_latch ? "ON (toggle)" : "OFF"));
}

void Win32Window::set_speed_indicator(int32_t mode) {
    if (mode == speed_indicator) return;
    speed_indicator = mode;
    if (!window_handle) return;
    std::string title = base_title;
    if (mode < 0) title += "  << TIME TRAVEL";
    else if (mode > 0) title += "  >> FAST FORWARD";
    window_handle->set_title(title);
}

void Win32Window::set_recording_indicator(bool value) {
    recording_indicator = value;
    refresh_menu_checks();
}

void Win32Window::set_cheats_enabled(bool value) {
    cheats_enabled = value;
    refresh_menu_checks();
}
