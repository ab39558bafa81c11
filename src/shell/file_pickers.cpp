/*
 * Wraps the platform open and save dialogs with fixed titles and extension filters. The two
 * save-state pickers share one filter, and the save picker proposes state_0.ss as the file name.
 */
#include "shell/file_pickers.h"

#include "platform/gui.h"

namespace {
const kqp::FileFilter kStateFilter{"Tarnvale Save States (*.ss)", "*.ss"};
}

std::string pick_rom_file(const kqp::Window* owner) {
    return kqp::open_file_dialog(owner, "Select Tarnvale ROM File", {"Game Boy Advance ROMs (*.gba)", "*.gba"});
}

std::string pick_state_load_file(const kqp::Window* owner) {
    return kqp::open_file_dialog(owner, "Select Save State File to Load", kStateFilter);
}

std::string pick_state_save_file(const kqp::Window* owner) {
    return kqp::save_file_dialog(owner, "Save State As...", kStateFilter, "state_0.ss");
}

std::string pick_replay_file(const kqp::Window* owner) {
    return kqp::open_file_dialog(owner, "Select Replay File", {"Kestrune Replays (*.kqr)", "*.kqr"});
}

// The title tells the user that the patch applies at the next boot, but this function only returns
// the chosen path.
std::string pick_ips_file(const kqp::Window* owner) {
    return kqp::open_file_dialog(owner, "Select IPS Patch (applied on next boot)", {"IPS Patches (*.ips)", "*.ips"});
}
