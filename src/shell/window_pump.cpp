/*
 * Runs one pass of the window's input: it drains queued platform events, then polls the input
 * source into `input` and turns held hotkeys into flags or one-shot requests. A Quit event stops
 * the pass at once and leaves `running` false. The function keys run last, through the same
 * run_action path that menu commands use.
 */
#include "shell/win32_window.h"

#include "platform/key_state.h"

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

    // A fresh frame each pass, so nothing from the last poll carries over.
    input = InputFrame{};
    // The presenter follows the client size first, so game_rect below maps the pointer against the
    // current picture.
    if (window_handle_) presenter_.follow_client(window_handle_->client_size(), display_);

    input_source_.bindings = &bindings_;
    input_source_.picture = presenter_.game_rect();
    input_source_.poll(input);

    keys |= input.keys;
    rewind_held = (input.hotkeys & kHotkeyRewind) != 0;
    fast_forward_held = (input.hotkeys & kHotkeyFastForward) != 0;
    const bool undo_hotkey = (input.hotkeys & kHotkeyUndo) != 0;
    // Edge-triggered: holding the undo hotkey requests one undo on the press and none while it
    // stays down.
    if (undo_hotkey && !prev_undo_hotkey_) requests_.request_undo();
    prev_undo_hotkey_ = undo_hotkey;

    run_function_keys();
    kqp::end_key_poll();
    return running;
}

void Win32Window::run_function_keys() {
    for (const FunctionKeys::Press& press : function_keys_.poll(input_source_.devices()))
        run_action(*press.action, press.slot, true);
}
