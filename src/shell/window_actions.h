#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The modifiers of a key chord.
namespace chord_mod {
constexpr unsigned kCtrl = 1, kShift = 2, kAlt = 4;
}

// A key (virtual-key code) pressed while exactly these modifiers are held.
struct KeyChord {
    int vk = 0;  // 0: no key
    unsigned mods = 0;
    bool operator==(const KeyChord&) const = default;
};

// "Ctrl+F2", "Shift+F5", "Backspace": the chord as a menu shows it.
std::string chord_text(const KeyChord& chord);

// What an action does.
enum class Act {
    open_rom,         // ROM picker: the chosen ROM becomes the pending ROM
    save_state,       // pending save path "state_<slot>.ss"
    load_state,       // pending load path "state_<slot>.ss"
    save_state_as,    // state picker: the path becomes the pending save path
    load_state_from,  // state picker: the path becomes the pending load path
    play_replay,      // replay picker: the path becomes the pending replay
    undo,             // one-shot requests
    rewind,
    record,
    stop_playback,
    fast_forward,  // flips the fast-forward latch
    apply_ips,
    exit,
    aspect,  // display choices: `value` is the mode, preset or filter
    resolution,
    filter,
    hud,  // settings toggles
    sidebar,
    input_display,
    hd_text,
    cheats,
    controls,  // the controls dialog
    about,
};

// One action of the main window: its menu item, the key that triggers it and what it does.
struct WindowAction {
    int id = 0;                       // menu command id; 0 for an action with no menu item
    const char* popup = nullptr;      // the menu bar popup holding the item ("&File")
    const char* submenu = nullptr;    // the popup inside it, when the item sits in one
    bool separator_before = false;    // a separator line comes before the item
    std::string text = {};            // item text with its "&" mnemonic; the hint comes from `key`
    bool check = false;               // the item shows a check mark
    Act act = Act::exit;
    int value = 0;                    // the state slot, or the display choice
    KeyChord key = {};                // the key that triggers it (vk 0: none)
    uint16_t hotkey = 0;              // for a key the input source holds: its hotkey bit
    bool digit_slot = false;          // its key takes the slot from the digit held at the press
    bool saves = false;               // writes the window's settings to config.ini afterwards
    const char* line = nullptr;       // console line, followed by the path or the new state
    bool quiet_in_menu = false;       // the line is printed only when the key triggers it

    // The item text as the menu shows it: the text, then a tab and the hint when it has a key.
    std::string menu_text() const;
};

// Every action of the main window, in menu order (key-only actions last).
const std::vector<WindowAction>& window_actions();

// The action of a menu command id; null when the id is not in the table.
const WindowAction* find_action(int id);
