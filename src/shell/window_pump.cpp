#include "shell/win32_window.h"

#include "platform/key_state.h"

#include <string>

#include "core/console.h"

namespace {

const char* state_word(bool on) { return on ? "ENABLED" : "DISABLED"; }

std::string slot_path(int slot) { return "state_" + std::to_string(slot) + ".ss"; }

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
    if (window_handle_) presenter_.follow_client(window_handle_->client_size(), display_);

    input_source_.bindings = &bindings_;
    input_source_.picture = presenter_.game_rect();
    input_source_.poll(input);

    keys |= input.keys;
    rewind_held = (input.hotkeys & kHotkeyRewind) != 0;
    fast_forward_held = (input.hotkeys & kHotkeyFastForward) != 0;
    const bool undo_hotkey = (input.hotkeys & kHotkeyUndo) != 0;
    if (undo_hotkey && !prev_undo_hotkey_) requests_.request_undo();
    prev_undo_hotkey_ = undo_hotkey;

    run_function_keys();
    kqp::end_key_poll();
    return running;
}

void Win32Window::run_function_keys() {
    const FunctionKeys::Presses keys = function_keys_.poll(input_source_.devices());
    if (keys.pressed[FunctionKeys::kQuickSave]) {
        requests_.request_save(slot_path(keys.slot));
        kq::out_line("Quick Save State requested: " + requests_.save());
    }
    if (keys.pressed[FunctionKeys::kQuickLoad]) {
        requests_.request_load(slot_path(keys.slot));
        kq::out_line("Quick Load State requested: " + requests_.load());
    }
    if (keys.pressed[FunctionKeys::kHud]) {
        set_show_hud(!display_.show_hud);
        save_settings_to_config();
        kq::out_line(std::string("Tactical Intel HUD: ") + state_word(display_.show_hud));
    }
    if (keys.pressed[FunctionKeys::kSidebar]) {
        set_sidebar(!display_.sidebar);
        save_settings_to_config();
        kq::out_line(std::string("Tactical Sidebar: ") + state_word(display_.sidebar));
    }
    if (keys.pressed[FunctionKeys::kRecord]) requests_.request_record_toggle();
    if (keys.pressed[FunctionKeys::kStopPlayback]) requests_.request_stop_playback();
    if (keys.pressed[FunctionKeys::kInputDisplay]) {
        set_input_display(!display_.input_display);
        save_settings_to_config();
        kq::out_line(std::string("Input Display: ") + state_word(display_.input_display));
    }
}
