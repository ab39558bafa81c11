#include "shell/win32_window.h"

#include "platform/key_state.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kVkF2 = 113, kVkF4 = 115, kVkF5 = 116, kVkF6 = 117, kVkF7 = 118, kVkF8 = 119, kVkF9 = 120;

const char* state_word(bool on) { return on ? "ENABLED" : "DISABLED"; }

void print_line(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// True on the pass where the key goes down; `prev` follows the key either way.
bool pressed(bool down, bool& prev) {
    const bool press = down && !prev;
    prev = down;
    return press;
}

}  // namespace

bool Win32Window::pump_events(GbaKeys& keys) {
    if (!running) return false;

    kqp::Event event;
    while (kqp::next_event(event)) {
        if (event.type == kqp::Event::Type::Quit) {
            running = false;
            return false;
        }
        dispatch_event(event);
    }

    input = InputFrame{};
    if (window_handle) {
        const kqp::Size client = window_handle->client_size();
        // Minimised: the picture keeps its last place.
        if (client.w > 0 && client.h > 0) {
            game_rect = compute_sidebar_layout(client.w, client.h, sidebar, aspect_mode).picture;
        }
    }

    input_source.bindings = &bindings;
    input_source.picture = game_rect;
    input_source.poll(input);

    keys |= input.keys;
    rewind_held = (input.hotkeys & kHotkeyRewind) != 0;
    fast_forward_held = (input.hotkeys & kHotkeyFastForward) != 0;
    const bool undo_hotkey = (input.hotkeys & kHotkeyUndo) != 0;
    if (undo_hotkey && !prev_undo_hotkey) undo_request = true;
    prev_undo_hotkey = undo_hotkey;

    run_function_keys();
    kqp::end_key_poll();
    return running;
}

int Win32Window::quick_slot_digit() {
    kq::InputDevices& devices = input_source.devices();
    if (devices.key_down('0')) return 0;
    for (int digit = 1; digit <= 9; ++digit) {
        if (devices.key_down('0' + digit)) return digit;
    }
    return 0;
}

void Win32Window::run_function_keys() {
    kq::InputDevices& devices = input_source.devices();
    if (pressed(devices.key_down(kVkF5), prev_f5)) {
        pending_save = "state_" + std::to_string(quick_slot_digit()) + ".ss";
        print_line("Quick Save State requested: " + pending_save);
    }
    if (pressed(devices.key_down(kVkF9), prev_f9)) {
        pending_load = "state_" + std::to_string(quick_slot_digit()) + ".ss";
        print_line("Quick Load State requested: " + pending_load);
    }
    if (pressed(devices.key_down(kVkF2), prev_f2)) {
        toggle_show_hud();
        save_settings_to_config();
        print_line(std::string("Tactical Intel HUD: ") + state_word(show_hud));
    }
    if (pressed(devices.key_down(kVkF4), prev_f4)) {
        toggle_sidebar();
        save_settings_to_config();
        print_line(std::string("Tactical Sidebar: ") + state_word(sidebar));
    }
    if (pressed(devices.key_down(kVkF6), prev_f6)) record_toggle_request = true;
    if (pressed(devices.key_down(kVkF7), prev_f7)) stop_playback_request = true;
    if (pressed(devices.key_down(kVkF8), prev_f8)) {
        set_input_display(!input_display);
        save_settings_to_config();
        print_line(std::string("Input Display: ") + state_word(input_display));
    }
}
