#include "shell/win32_window.h"

#include "core/ini_file.h"
#include "platform/gui.h"
#include "shell/file_pickers.h"
#include "shell/main_menu.h"

#include <cstdio>

namespace {

constexpr const char* kConfigPath = "config.ini";

const char* state_word(bool on) { return on ? "ENABLED" : "DISABLED"; }

void print_line(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// config.ini holds one value per line: a path with a line break would add keys of its own.
bool storable_in_config(const std::string& path) {
    if (path.find_first_of("\r\n") == std::string::npos) return true;
    std::fprintf(stderr, "Path contains a line break and cannot be stored in config.ini: %s\n", path.c_str());
    std::fflush(stderr);
    return false;
}

std::string slot_path(int slot) { return "state_" + std::to_string(slot) + ".ss"; }

constexpr const char* kAboutText =
    "Kestrune v0.1 Alpha\n"
    "\n"
    "Tarnvale for the Game Boy Advance, played through a native static recompilation engine.\n"
    "Features: native ARM translation, XInput USB controller support, GDI software rendering "
    "and 16-bit PCM audio.";

}  // namespace

void Win32Window::on_command(int id) {
    using namespace menu_id;
    if (id >= kSaveSlot1 && id < kSaveSlot1 + 5) {
        set_pending_save(slot_path(id - 1010));
        return;
    }
    if (id >= kLoadSlot1 && id < kLoadSlot1 + 5) {
        set_pending_load(slot_path(id - 1020));
        return;
    }
    if (id >= kAspect0 && id < kAspect0 + 6) {
        set_aspect_mode(id - kAspect0);
        save_settings_to_config();
        return;
    }
    if (id >= kResolution0 && id < kResolution0 + 4) {
        set_internal_resolution(id - kResolution0);
        save_settings_to_config();
        return;
    }
    if (id >= kFilter0 && id < kFilter0 + 3) {
        set_video_filter(id - kFilter0);
        save_settings_to_config();
        return;
    }
    switch (id) {
        case kOpenRom:
        case kSelectRomPath: choose_rom_from_menu(); break;
        case kQuickSave: set_pending_save(slot_path(0)); break;
        case kQuickLoad: set_pending_load(slot_path(0)); break;
        case kSaveStateAs: {
            const std::string path = pick_state_save_file(window_handle.get());
            if (!path.empty()) set_pending_save(path);
            break;
        }
        case kLoadStateFrom: {
            const std::string path = pick_state_load_file(window_handle.get());
            if (!path.empty()) set_pending_load(path);
            break;
        }
        case kUndo: undo_request = true; break;
        case kRewind: rewind_request = true; break;
        case kFastForward: toggle_fast_forward(); break;
        case kRecordReplay: record_toggle_request = true; break;
        case kPlayReplay: {
            const std::string path = pick_replay_file(window_handle.get());
            if (!path.empty()) set_pending_replay(path);
            break;
        }
        case kApplyIps: stage_ips_patch(); break;
        case kExit: kqp::post_quit(); break;
        case kConfigureControls:
        case kControlsInfo:
            // The control remapping dialog opens here.
            break;
        case kShowHud:
            toggle_show_hud();
            save_settings_to_config();
            break;
        case kShowSidebar:
            toggle_sidebar();
            save_settings_to_config();
            print_line(std::string("Tactical Sidebar: ") + state_word(sidebar));
            break;
        case kInputDisplay:
            set_input_display(!input_display);
            save_settings_to_config();
            print_line(std::string("Input Display: ") + state_word(input_display));
            break;
        case kHdText:
            set_hd_text(!hd_text);
            save_settings_to_config();
            print_line(std::string("HD Text Replacement: ") + state_word(hd_text));
            break;
        case kCheats:
            cheats_enabled = !cheats_enabled;
            refresh_menu_checks();
            save_settings_to_config();
            print_line(std::string("Cheats: ") + state_word(cheats_enabled));
            break;
        case kAbout: show_about_box(); break;
        default: break;
    }
}

void Win32Window::choose_rom_from_menu() {
    const std::string path = pick_rom_file(window_handle.get());
    if (path.empty() || !storable_in_config(path)) return;
    set_pending_rom(path);
    save_settings_to_config();
}

void Win32Window::stage_ips_patch() {
    const std::string patch = pick_ips_file(window_handle.get());
    if (patch.empty() || !storable_in_config(patch)) return;
    IniFile ini;
    if (!load_config_for_update(ini)) return;
    ini.set("Patches", "ips_path", patch);
    const std::string rom = ini.get("Paths", "rom_path", "");
    ini.save(kConfigPath);
    if (!rom.empty()) {
        set_pending_rom(rom);
        print_line("Patch staged: " + patch + " (rebooting)");
    }
}

void Win32Window::show_about_box() {
    kqp::message_box(window_handle.get(), kAboutText, "About Kestrune", kqp::Icon::Information);
}
