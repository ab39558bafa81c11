/*
 * Builds the main window's action table once and answers lookups into it. Each row ties a menu
 * item (popup, submenu, text, check mark, separator) to an optional key chord and an Act, so one
 * row serves both a menu command and a key press. make_table lays the rows out in menu order:
 * File, then Display through add_choices, then Settings and Help, with the key-only stop-playback
 * row last. window_actions hands out the one static copy, find_action maps a command id to its
 * row, and chord_text with menu_text builds the shortcut hint shown after a tab.
 */
#include "shell/window_actions.h"

#include "core/input_frame.h"
#include "platform/vk.h"
#include "shell/input_names.h"
#include "shell/main_menu.h"

namespace {

using chord_mod::kCtrl;
using chord_mod::kShift;
namespace vk = kqp::vk;

// Popup titles with their "&" mnemonics, shared so that every row of a popup carries the same
// text.
constexpr const char* kFile = "&File";
constexpr const char* kDisplay = "&Display";
constexpr const char* kSettings = "&Settings";
constexpr const char* kHelp = "&Help";

// One row per choice of a display popup, ids counting up from `first_id`.
void add_choices(std::vector<WindowAction>& table, const char* submenu, int first_id, Act act,
                 std::initializer_list<const char*> texts) {
    // The choice's index is both its `value` and its id offset. For example, the third filter
    // choice gets id kFilter0 + 2 and value 2.
    int value = 0;
    for (const char* text : texts) {
        table.push_back({.id = first_id + value, .popup = kDisplay, .submenu = submenu,
                         .text = text, .check = true, .act = act, .value = value, .saves = true});
        ++value;
    }
}

std::vector<WindowAction> make_table() {
    using namespace menu_id;
    std::vector<WindowAction> t;
    // Menu commands run a row with its own `value` as the slot, so the quick save and load rows
    // pass slot 0 and "state_0.ss". Their F5 and F9 keys take the slot from a held digit instead.
    t.push_back({.id = kOpenRom, .popup = kFile, .text = "&Open GBA ROM...", .act = Act::open_rom,
                 .key = {'O', kCtrl}});
    t.push_back({.id = kQuickSave, .popup = kFile, .separator_before = true, .text = "Quick &Save State",
                 .act = Act::save_state, .key = {vk::kF5}, .digit_slot = true,
                 .line = "Quick Save State requested: ", .quiet_in_menu = true});
    t.push_back({.id = kQuickLoad, .popup = kFile, .text = "Quick &Load State", .act = Act::load_state,
                 .key = {vk::kF9}, .digit_slot = true, .line = "Quick Load State requested: ",
                 .quiet_in_menu = true});
    // Slot n gets id kSaveSlot1 + n - 1 and key F1 + n - 1 with Ctrl. For example, slot 3 shows
    // "Ctrl+F3"; the load slots below use Shift.
    for (int slot = 1; slot <= 5; ++slot)
        t.push_back({.id = kSaveSlot1 + slot - 1, .popup = kFile, .submenu = "&Save State Slot",
                     .text = "Save Slot &" + std::to_string(slot), .act = Act::save_state, .value = slot,
                     .key = {vk::kF1 + slot - 1, kCtrl}});
    for (int slot = 1; slot <= 5; ++slot)
        t.push_back({.id = kLoadSlot1 + slot - 1, .popup = kFile, .submenu = "&Load State Slot",
                     .text = "Load Slot &" + std::to_string(slot), .act = Act::load_state, .value = slot,
                     .key = {vk::kF1 + slot - 1, kShift}});
    t.push_back({.id = kSaveStateAs, .popup = kFile, .text = "Save State &As...", .act = Act::save_state_as});
    t.push_back({.id = kLoadStateFrom, .popup = kFile, .text = "Load State &From...", .act = Act::load_state_from});
    t.push_back({.id = kUndo, .popup = kFile, .separator_before = true, .text = "&Undo Last Order",
                 .act = Act::undo, .key = {vk::kZ, kCtrl}, .hotkey = kHotkeyUndo});
    t.push_back({.id = kRewind, .popup = kFile, .text = "&Rewind / Time Travel", .act = Act::rewind,
                 .key = {vk::kBack}, .hotkey = kHotkeyRewind});
    t.push_back({.id = kFastForward, .popup = kFile, .text = "&Fast-Forward (toggle)", .check = true,
                 .act = Act::fast_forward, .key = {vk::kTab}, .hotkey = kHotkeyFastForward});
    t.push_back({.id = kRecordReplay, .popup = kFile, .separator_before = true, .text = "&Record Replay",
                 .check = true, .act = Act::record, .key = {vk::kF6}});
    t.push_back({.id = kPlayReplay, .popup = kFile, .text = "&Play Replay...", .act = Act::play_replay});
    t.push_back({.id = kApplyIps, .popup = kFile, .text = "Apply &IPS Patch...", .act = Act::apply_ips});
    t.push_back({.id = kExit, .popup = kFile, .separator_before = true, .text = "E&xit", .act = Act::exit});

    add_choices(t, "&Aspect Ratio", kAspect0, Act::aspect,
                {"&3:2 Window Mode (960x640)", "&4:3 Window Mode (960x720)", "1&6:9 Window Mode (1152x648)",
                 "&21:9 Window Mode (1260x540)", "21:10 Window Mode (1134x540)", "&Stretch to Window"});
    // After add_choices this is the last aspect row, "Stretch to Window" (value 5), so its
    // separator splits the fixed presets from stretching.
    t.back().separator_before = true;
    add_choices(t, "&Internal Resolution", kResolution0, Act::resolution,
                {"&Native (240x160)", "&720p (1280x720)", "1&080p (1920x1080)", "&4K (3840x2160)"});
    add_choices(t, "&Video Filter", kFilter0, Act::filter,
                {"&Nearest Neighbor (Crisp Pixels)", "&Bilinear Smooth (Anti-Aliased)", "&Scale2x HD Filter"});

    // Reuses Act::open_rom with no key, so this item and File > Open run the same ROM picker.
    t.push_back({.id = kSelectRomPath, .popup = kSettings, .text = "Select &GBA ROM Path...", .act = Act::open_rom});
    t.push_back({.id = kConfigureControls, .popup = kSettings, .text = "&Configure Controls & Gamepad...",
                 .act = Act::controls});
    // quiet_in_menu: the "Tactical Intel HUD" line is printed only when F2 toggles it, not from
    // the menu.
    t.push_back({.id = kShowHud, .popup = kSettings, .separator_before = true,
                 .text = "Show &Tactical Intel HUD Overlay", .check = true, .act = Act::hud, .key = {vk::kF2},
                 .saves = true, .line = "Tactical Intel HUD: ", .quiet_in_menu = true});
    t.push_back({.id = kShowSidebar, .popup = kSettings, .text = "Show Tactical &Sidebar (widescreen)",
                 .check = true, .act = Act::sidebar, .key = {vk::kF4}, .saves = true, .line = "Tactical Sidebar: "});
    t.push_back({.id = kInputDisplay, .popup = kSettings, .text = "Show &Input Display + Frame Counter",
                 .check = true, .act = Act::input_display, .key = {vk::kF8}, .saves = true,
                 .line = "Input Display: "});
    t.push_back({.id = kHdText, .popup = kSettings, .text = "HD &Text Replacement (needs pack)", .check = true,
                 .act = Act::hd_text, .saves = true, .line = "HD Text Replacement: "});
    t.push_back({.id = kCheats, .popup = kSettings, .text = "Enable &Cheats ([Cheats] in config.ini)",
                 .check = true, .act = Act::cheats, .saves = true, .line = "Cheats: "});

    // Shares Act::controls with the Settings item, so both open the same remap dialog.
    t.push_back({.id = kControlsInfo, .popup = kHelp, .text = "&Controls Info...", .act = Act::controls});
    t.push_back({.id = kAbout, .popup = kHelp, .text = "&About Kestrune...", .act = Act::about});

    // Key-only row: id 0 keeps it out of the menu and out of find_action, so only F7 reaches it.
    t.push_back({.act = Act::stop_playback, .key = {vk::kF7}});
    return t;
}

}  // namespace

std::string chord_text(const KeyChord& chord) {
    std::string text;
    if (chord.mods & chord_mod::kCtrl) text += "Ctrl+";
    if (chord.mods & chord_mod::kShift) text += "Shift+";
    if (chord.mods & chord_mod::kAlt) text += "Alt+";
    // F-keys are named by their offset from kF1 over 24 codes. For example, kF1 + 2 with kCtrl
    // gives "Ctrl+F3"; other keys use virtual_key_name.
    if (chord.vk >= vk::kF1 && chord.vk < vk::kF1 + 24) return text + "F" + std::to_string(chord.vk - vk::kF1 + 1);
    return text + virtual_key_name(chord.vk);
}

// For example, "&Open GBA ROM..." with Ctrl+O becomes "&Open GBA ROM...\tCtrl+O"; a row with no
// key keeps its bare text.
std::string WindowAction::menu_text() const { return key.vk == 0 ? text : text + "\t" + chord_text(key); }

const std::vector<WindowAction>& window_actions() {
    // A function-local static is built on the first call only. It is never changed afterwards, so
    // pointers from find_action stay valid for the rest of the run.
    static const std::vector<WindowAction> table = make_table();
    return table;
}

const WindowAction* find_action(int id) {
    // Id 0 marks rows without a menu item; refusing it keeps a command 0 from matching the
    // key-only row.
    if (id == 0) return nullptr;
    for (const WindowAction& action : window_actions())
        if (action.id == id) return &action;
    return nullptr;
}
