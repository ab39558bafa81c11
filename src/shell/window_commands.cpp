#include "shell/win32_window.h"

#include "backend/patch_files.h"
#include "core/console.h"
#include "core/ips_patch.h"
#include "core/rom_image.h"
#include "core/ini_file.h"
#include "platform/gui.h"
#include "shell/file_pickers.h"
#include "shell/remap_dialog.h"
#include "shell/window_actions.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// config.ini holds one value per line: a path with a line break would add keys of its own.
bool storable_in_config(const std::string& path) {
    if (path.find_first_of("\r\n") == std::string::npos) return true;
    kq::err_line("Path contains a line break and cannot be stored in config.ini: " + path);
    return false;
}

std::string slot_path(int slot) { return "state_" + std::to_string(slot) + ".ss"; }

// Reads the patch and checks its records against the ROM's size (any size a cartridge may have
// when the ROM cannot be looked at), so that a patch the boot would refuse is never staged.
bool patch_fits_rom(const std::string& patch_path, const std::string& rom_path, std::string& reason) {
    std::vector<uint8_t> patch;
    switch (read_patch_file(patch_path, patch, reason)) {
    case PatchReadResult::not_found: reason = "cannot open " + patch_path; return false;
    case PatchReadResult::rejected: return false;
    case PatchReadResult::ok: break;
    }
    std::error_code ec;
    const std::uintmax_t size = rom_path.empty() ? kMaxRomSize : std::filesystem::file_size(rom_path, ec);
    return check_ips_patch(static_cast<size_t>(ec ? kMaxRomSize : std::min(size, kMaxRomSize)), patch, reason);
}

constexpr const char* kAboutText =
    "Kestrune v0.1 Alpha\n"
    "\n"
    "Tarnvale for the Game Boy Advance, played on Linux through the mGBA emulator library.\n"
    "Built with GTK 3 for the window and menus, SDL 2 for sound and gamepads, and a native "
    "translation of the game's boot code (--trace).";

}  // namespace

void Win32Window::on_command(int id) {
    if (const WindowAction* action = find_action(id)) run_action(*action, action->value, false);
}

void Win32Window::run_action(const WindowAction& action, int slot, bool from_key) {
    std::string said;  // what the action's console line ends with
    switch (action.act) {
        case Act::open_rom: choose_rom_from_menu(); break;
        case Act::save_state: set_pending_save(said = slot_path(slot)); break;
        case Act::load_state: set_pending_load(said = slot_path(slot)); break;
        case Act::save_state_as: {
            const std::string path = pick_state_save_file(window_handle_.get());
            if (!path.empty()) set_pending_save(path);
            break;
        }
        case Act::load_state_from: {
            const std::string path = pick_state_load_file(window_handle_.get());
            if (!path.empty()) set_pending_load(path);
            break;
        }
        case Act::play_replay: {
            const std::string path = pick_replay_file(window_handle_.get());
            if (!path.empty()) set_pending_replay(path);
            break;
        }
        case Act::undo: requests_.request_undo(); break;
        case Act::rewind: requests_.request_rewind(); break;
        case Act::record: requests_.request_record_toggle(); break;
        case Act::stop_playback: requests_.request_stop_playback(); break;
        case Act::fast_forward: toggle_fast_forward(); break;
        case Act::apply_ips: stage_ips_patch(); break;
        case Act::exit: kqp::post_quit(); break;
        case Act::aspect: set_aspect_mode(action.value); break;
        case Act::resolution: set_internal_resolution(action.value); break;
        case Act::filter: set_video_filter(action.value); break;
        case Act::hud: set_show_hud(!display_.show_hud); break;
        case Act::sidebar: set_sidebar(!display_.sidebar); break;
        case Act::input_display: set_input_display(!display_.input_display); break;
        case Act::hd_text: set_hd_text(!display_.hd_text); break;
        case Act::cheats: set_cheats_enabled(!display_.cheats_enabled); break;
        case Act::controls: open_remap_dialog(); break;
        case Act::about: show_about_box(); break;
    }
    if (action.saves) save_settings_to_config();
    if (action.line == nullptr || (action.quiet_in_menu && !from_key)) return;
    if (action.check) said = action_checked(action) ? "ENABLED" : "DISABLED";
    kq::out_line(action.line + said);
}

bool Win32Window::action_checked(const WindowAction& action) const {
    switch (action.act) {
        case Act::aspect: return display_.aspect_mode == action.value;
        case Act::resolution: return display_.internal_resolution == action.value;
        case Act::filter: return display_.video_filter == action.value;
        case Act::hud: return display_.show_hud;
        case Act::sidebar: return display_.sidebar;
        case Act::input_display: return display_.input_display;
        case Act::hd_text: return display_.hd_text;
        case Act::cheats: return display_.cheats_enabled;
        case Act::record: return recording_indicator_;
        case Act::fast_forward: return fast_forward_latch;
        default: return false;
    }
}

void Win32Window::choose_rom_from_menu() {
    const std::string path = pick_rom_file(window_handle_.get());
    if (path.empty() || !storable_in_config(path)) return;
    // config.ini takes the path once the game loop has booted it; the window's keys go in now.
    set_pending_rom(path);
    save_settings_to_config();
}

void Win32Window::stage_ips_patch() {
    const std::string patch = pick_ips_file(window_handle_.get());
    if (patch.empty() || !storable_in_config(patch)) return;
    IniFile current;
    settings_.read(current);
    const std::string rom = current.get("Paths", "rom_path", "");
    std::string reason;
    if (!patch_fits_rom(patch, rom, reason)) {
        kq::err_line("IPS patch rejected: " + reason + " (nothing staged)");
        return;
    }
    if (rom.empty()) {
        // No ROM to reboot: the patch waits for the next boot.
        settings_.update([&](IniFile& ini) { ini.set("Patches", "ips_path", patch); });
        return;
    }
    // The game loop stores the patch once the patched reboot has succeeded.
    set_pending_rom(rom, patch);
    kq::out_line("Patch staged: " + patch + " (rebooting)");
}

// Modal: the pass that ran this command (and so the game) waits here until the dialog closes.
// OK saves the window's keys with the new [Input] entries, and the next poll reads the new bindings.
void Win32Window::open_remap_dialog() {
    if (!window_handle_) return;
    RemapDialogHooks hooks;
    hooks.write_window_keys = [this](IniFile& ini) { display_.save(ini); };
    hooks.forward = [this](const kqp::Event& event) { dispatch_event(event); };
    run_remap_dialog(*window_handle_, bindings_, settings_.path(), hooks);
}

void Win32Window::show_about_box() {
    kqp::message_box(window_handle_.get(), kAboutText, "About Kestrune", kqp::Icon::Information);
}
