#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/dialog.h"
#include "platform/events.h"
#include "platform/gamepad.h"
#include "shell/input_bindings.h"

class IniFile;
namespace kqp {
class Window;
}

// The control remapping dialog: gamepad choice, mouse switch, and a keyboard key and gamepad
// buttons for each of the ten console keys.

// Reads gamepad `user_index` (0..3); false when none is there.
using PadReader = std::function<bool(int user_index, kqp::PadState& out)>;

struct RemapDialogHooks {
    // Writes the owner's own config.ini keys into the store saved after OK (the bindings are
    // written after it). May be empty.
    std::function<void(IniFile&)> write_window_keys;
    // Runs events addressed to other windows while the dialog is open. Empty drops them.
    std::function<void(const kqp::Event&)> forward;
    // Gamepad reads; empty means the platform's controllers.
    PadReader read_pad;
};

// What the dialog keeps while it is open. Control handles are those of kqp::Dialog.
struct RemapDialogState {
    InputBindings bindings;  // the copy being edited
    int key_buttons[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int pad_buttons[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int combo = -1;
    int mouse_checkbox = -1;
    int32_t capture_row = -1;  // row waiting for a key or button; -1 for none
    bool capture_is_pad = false;
    bool accepted = false;
};

// Control ids of the dialog's buttons.
namespace remap_id {
constexpr int kKeyButton0 = 500;  // 500..509
constexpr int kPadButton0 = 600;  // 600..609
constexpr int kRestoreDefaults = 701;
constexpr int kOk = 702;
constexpr int kCancel = 703;
}  // namespace remap_id

// The five gamepad choices; `connected[k]` marks controller k + 1.
std::string gamepad_choice_text(int entry, bool connected);
// Captions of a row's two buttons for the state.
std::string key_button_caption(const RemapDialogState& state, int row);
std::string pad_button_caption(const RemapDialogState& state, int row);
// Sets the twenty row button captions from the state.
void refresh_binding_captions(kqp::Dialog& dialog, const RemapDialogState& state);

// One open dialog. run_remap_dialog drives it; tests drive it a turn at a time.
class RemapDialog {
public:
    // Builds the window over a copy of `bindings`; null when no window can be made.
    static std::unique_ptr<RemapDialog> open(kqp::Window& owner, const InputBindings& bindings, PadReader read_pad);
    ~RemapDialog();
    RemapDialog(const RemapDialog&) = delete;
    RemapDialog& operator=(const RemapDialog&) = delete;

    // One turn of the dialog's loop: takes at most one queued event (its own go to handle,
    // others to `forward`), then polls the gamepad. False once the dialog has closed, a quit
    // request came (the request is queued again for the main loop) or a stop signal came
    // (kqp::stop_requested).
    bool turn(const std::function<void(const kqp::Event&)>& forward);
    // The dialog's handling of one of its own events (button, key, close box).
    void handle(const kqp::Event& event);

    const RemapDialogState& state() const { return state_; }
    kqp::Dialog& dialog() { return *dialog_; }
    bool quit_seen() const { return quit_seen_; }

private:
    RemapDialog(std::unique_ptr<kqp::Dialog> dialog, const InputBindings& bindings, PadReader read_pad);
    void build();
    void start_capture(int row, bool pad);
    void end_capture();
    void poll_pad();

    std::unique_ptr<kqp::Dialog> dialog_;
    RemapDialogState state_;
    PadReader read_pad_;
    kqp::PadState previous_{};
    bool quit_seen_ = false;
};

// Runs the dialog modally over `owner` until it closes. On OK, `bindings` takes the edited
// bindings, controller and mouse choice, and config.ini at `config_path` is rewritten with
// the owner's keys and the [Input] entries (its other keys kept). Cancel, the close box, a
// quit request and a stop signal change nothing. True when OK was chosen.
bool run_remap_dialog(kqp::Window& owner, InputBindings& bindings, const std::string& config_path,
                      const RemapDialogHooks& hooks = {});

// Updates config.ini at `config_path` through the settings store: `write_window_keys` adds the
// owner's keys, then the bindings are written; other keys are kept. A file that exists but
// cannot be read is left alone. False, with a line on standard error, when nothing was saved.
bool save_bindings_to_config(const InputBindings& bindings, const std::string& config_path,
                             const std::function<void(IniFile&)>& write_window_keys);
