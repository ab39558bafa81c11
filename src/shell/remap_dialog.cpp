/*
 * Builds and runs the control remapping dialog over an owner window. RemapDialog::open creates the
 * window and lays out its controls over a copy of the bindings; run_remap_dialog then calls turn
 * every 10 ms, which takes one event for handle or the forward hook and then polls gamepad 0. A
 * row button starts a capture, and the next key or newly pressed gamepad button is written into
 * the copy. Only after OK are the edited bindings copied back to the caller and saved.
 */
#include "shell/remap_dialog.h"

#include "core/console.h"
#include "core/ini_file.h"
#include "core/settings_store.h"
#include "platform/process.h"
#include "platform/stop_signals.h"
#include "platform/window.h"
#include "shell/input_names.h"

#include <algorithm>

namespace {

using Control = kqp::Dialog::Control;

constexpr const char* kTitle = "Configure Controls & Gamepad - Kestrune";
constexpr int kClientWidth = 580;
constexpr int kClientHeight = 540;
constexpr int kVkEscape = 27;
// Drop-list entries 0..3 are controllers; entry 4 is the keyboard-only choice, stored as
// controller index -1.
constexpr int kDisabledEntry = 4;

}  // namespace

std::string gamepad_choice_text(int entry, bool connected) {
    // Any entry outside 0..3, negatives included, reads as the disabled choice; entry 0 reads
    // "Controller 1 (XInput)".
    if (entry < 0 || entry >= kDisabledEntry) return "Disabled (Keyboard Only)";
    return "Controller " + std::to_string(entry + 1) + " (XInput)" + (connected ? " [Connected]" : "");
}

std::string key_button_caption(const RemapDialogState& state, int row) {
    // The prompt replaces only the caption in the column being captured; the row's other button
    // keeps its binding name.
    if (state.capture_row == row && !state.capture_is_pad) return "<Press Key...>";
    return virtual_key_name(state.bindings.keys[row].virtual_key);
}

std::string pad_button_caption(const RemapDialogState& state, int row) {
    if (state.capture_row == row && state.capture_is_pad) return "<Press Button...>";
    return pad_button_name(state.bindings.keys[row].pad_mask);
}

void refresh_binding_captions(kqp::Dialog& dialog, const RemapDialogState& state) {
    for (int row = 0; row < 10; ++row) {
        dialog.set_text(state.key_buttons[row], key_button_caption(state, row));
        dialog.set_text(state.pad_buttons[row], pad_button_caption(state, row));
    }
}

RemapDialog::RemapDialog(std::unique_ptr<kqp::Dialog> dialog, const InputBindings& bindings, PadReader read_pad)
    : dialog_(std::move(dialog)), read_pad_(std::move(read_pad)) {
    state_.bindings = bindings;
    // An empty reader falls back to the platform's gamepad query, so read_pad_ is called unchecked
    // from here on.
    if (!read_pad_) read_pad_ = [](int index, kqp::PadState& out) { return kqp::pad_state(index, out); };
}

RemapDialog::~RemapDialog() { dialog_->destroy(); }

std::unique_ptr<RemapDialog> RemapDialog::open(kqp::Window& owner, const InputBindings& bindings,
                                               PadReader read_pad) {
    auto dialog = kqp::Dialog::create(owner, kTitle, kClientWidth, kClientHeight);
    if (!dialog) return nullptr;
    // The constructor is private, so std::make_unique cannot reach it and new is used instead.
    std::unique_ptr<RemapDialog> remap(new RemapDialog(std::move(dialog), bindings, std::move(read_pad)));
    remap->build();
    return remap;
}

void RemapDialog::build() {
    kqp::Dialog& d = *dialog_;
    d.add(Control::Label, "Active Gamepad Device:", 20, 15, 160, 20, 0);
    state_.combo = d.add(Control::DropList, "", 180, 12, 220, 140, 0);
    for (int entry = 0; entry <= kDisabledEntry; ++entry) {
        kqp::PadState pad;
        const bool connected = entry < kDisabledEntry && read_pad_(entry, pad);
        d.list_add(state_.combo, gamepad_choice_text(entry, connected));
    }
    // The index is compared unsigned, so -1 and any other negative become large and select entry
    // 4; index 2 selects entry 2.
    d.list_select(state_.combo, int(std::min(uint32_t(state_.bindings.controller_index), uint32_t(kDisabledEntry))));
    state_.mouse_checkbox = d.add(Control::CheckBox, "Enable PC Mouse Navigation & Clicking", 20, 42, 350, 20, 0);
    d.set_check(state_.mouse_checkbox, state_.bindings.mouse_enabled);
    d.add(Control::Label, "Click any button to rebind Keyboard key or Gamepad button:", 20, 70, 520, 20, 0);
    d.add(Control::Label, "GBA Control", 20, 95, 130, 20, 0);
    d.add(Control::LabelCentered, "Keyboard Key", 160, 95, 170, 20, 0);
    d.add(Control::LabelCentered, "Gamepad / XInput", 350, 95, 170, 20, 0);
    for (int row = 0; row < 10; ++row) {
        // Rows sit 30 pixels apart from 124; buttons start 4 pixels higher and are 24 tall so they
        // straddle the 20-pixel label.
        const int y = 124 + 30 * row;
        d.add(Control::Label, gba_key_name(unsigned(row)), 20, y, 130, 20, 0);
        state_.key_buttons[row] = d.add(Control::PushButton, "", 160, y - 4, 170, 24, remap_id::kKeyButton0 + row);
        state_.pad_buttons[row] = d.add(Control::PushButton, "", 350, y - 4, 170, 24, remap_id::kPadButton0 + row);
    }
    d.add(Control::PushButton, "Restore Defaults", 20, 430, 140, 30, remap_id::kRestoreDefaults);
    d.add(Control::DefaultButton, "OK / Save", 280, 430, 110, 30, remap_id::kOk);
    d.add(Control::PushButton, "Cancel", 410, 430, 110, 30, remap_id::kCancel);
    refresh_binding_captions(d, state_);
    // A button already held when a capture starts does not count as pressed.
    read_pad_(0, previous_);
}

// Key capture is switched on for the dialog even for a gamepad row; handle then ignores the key
// events of that capture.
void RemapDialog::start_capture(int row, bool pad) {
    state_.capture_row = row;
    state_.capture_is_pad = pad;
    refresh_binding_captions(*dialog_, state_);
    dialog_->capture_keys(true);
}

void RemapDialog::end_capture() {
    state_.capture_row = -1;
    refresh_binding_captions(*dialog_, state_);
    dialog_->capture_keys(false);
}

void RemapDialog::handle(const kqp::Event& event) {
    using Type = kqp::Event::Type;
    if (!dialog_->alive()) return;
    if (event.type == Type::KeyDown) {
        if (state_.capture_row < 0 || state_.capture_is_pad) return;
        // Escape ends the capture with the old key kept, so Escape itself cannot be bound.
        if (event.vk != kVkEscape) state_.bindings.keys[state_.capture_row].virtual_key = event.vk;
        end_capture();
    } else if (event.type == Type::Close) {
        dialog_->destroy();
    } else if (event.type == Type::Command) {
        const int id = event.id;
        if (id >= remap_id::kKeyButton0 && id < remap_id::kKeyButton0 + 10) {
            start_capture(id - remap_id::kKeyButton0, false);
        } else if (id >= remap_id::kPadButton0 && id < remap_id::kPadButton0 + 10) {
            start_capture(id - remap_id::kPadButton0, true);
        } else if (id == remap_id::kRestoreDefaults) {
            // The bindings are reset at once, but the drop list and checkbox are only set here;
            // their values reach the bindings on OK, like any other change to them.
            state_.bindings.reset_defaults();
            dialog_->list_select(state_.combo, 0);
            dialog_->set_check(state_.mouse_checkbox, true);
            end_capture();
        } else if (id == remap_id::kOk) {
            const int entry = dialog_->list_selected(state_.combo);
            // Controller and mouse choices are read back from the controls only at this point;
            // Cancel and the close box never copy them.
            state_.bindings.controller_index = entry == kDisabledEntry ? -1 : entry;
            state_.bindings.mouse_enabled = dialog_->checked(state_.mouse_checkbox);
            state_.accepted = true;
            dialog_->destroy();
        } else if (id == remap_id::kCancel) {
            state_.accepted = false;
            dialog_->destroy();
        }
    }
}

void RemapDialog::poll_pad() {
    if (state_.capture_row >= 0 && state_.capture_is_pad) {
        kqp::PadState now;
        // A failed read keeps both the capture and the old sample, so the next successful read is
        // compared with that sample.
        if (!read_pad_(0, now)) return;
        // Only buttons that went from up to down since the last sample count: previous 0x0010 and
        // now 0x0011 give 0x0001. Buttons newly pressed together are stored as one mask.
        const uint16_t pressed = uint16_t(now.buttons & ~previous_.buttons);
        if (pressed != 0) {
            state_.bindings.keys[state_.capture_row].pad_mask = pressed;
            end_capture();
        }
        previous_ = now;
    } else {
        read_pad_(0, previous_);
    }
}

bool RemapDialog::turn(const std::function<void(const kqp::Event&)>& forward) {
    if (!dialog_->alive()) return false;
    // A stop signal ends the run: the dialog closes as Cancel does.
    if (kqp::stop_requested()) return false;
    kqp::Event event;
    if (kqp::next_event(event)) {
        if (event.type == kqp::Event::Type::Quit) {
            // The quit is posted again because taking it from the queue here would otherwise hide
            // it from the main loop.
            quit_seen_ = true;
            kqp::post_quit();  // for the main loop
            return false;
        }
        if (event.source == dialog_.get()) handle(event);
        else if (forward) forward(event);
    }
    // handle may have destroyed the dialog, in which case the gamepad is not polled.
    if (!dialog_->alive()) return false;
    poll_pad();
    return true;
}

bool save_bindings_to_config(const InputBindings& bindings, const std::string& config_path,
                             const std::function<void(IniFile&)>& write_window_keys) {
    const bool saved = SettingsStore(config_path).update([&](IniFile& ini) {
        if (write_window_keys) write_window_keys(ini);
        bindings.save(ini);
    });
    if (!saved) kq::err_linef("Controls not saved to %s", config_path.c_str());
    return saved;
}

bool run_remap_dialog(kqp::Window& owner, InputBindings& bindings, const std::string& config_path,
                      const RemapDialogHooks& hooks) {
    std::unique_ptr<RemapDialog> remap = RemapDialog::open(owner, bindings, hooks.read_pad);
    if (!remap) return false;
    while (remap->turn(hooks.forward)) kqp::sleep_ms(10);
    const bool accepted = remap->state().accepted && !remap->quit_seen();
    // The result and the edited copy are read before reset, since both live in the RemapDialog
    // that reset destroys.
    const InputBindings edited = remap->state().bindings;
    remap.reset();
    kqp::bring_to_front(owner);
    if (!accepted) return false;
    bindings = edited;
    // The save's result is not returned: after OK the caller's bindings hold the edits and the
    // function returns true even when the file could not be written.
    save_bindings_to_config(bindings, config_path, hooks.write_window_keys);
    return true;
}
