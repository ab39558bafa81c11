/*
 * Hands out the loop's one-shot requests: each take returns what is stored and leaves it empty or
 * false, so a second take in the same pass gets nothing.
 */
#include <utility>

#include "shell/win32_window.h"

namespace {

std::string take_path(std::string& member) {
    // Moving out and then clearing leaves `member` empty for certain, since a moved-from string
    // has no guaranteed contents.
    std::string path = std::move(member);
    member.clear();
    return path;
}

bool take_flag(bool& member) {
    const bool value = member;
    member = false;
    return value;
}

}  // namespace

std::string Win32Window::take_pending_rom() { return take_path(pending_rom); }
std::string Win32Window::take_pending_save() { return take_path(pending_save); }
std::string Win32Window::take_pending_load() { return take_path(pending_load); }
std::string Win32Window::take_pending_replay() { return take_path(pending_replay); }
bool Win32Window::take_undo_request() { return take_flag(undo_request); }
bool Win32Window::take_record_toggle_request() { return take_flag(record_toggle_request); }
bool Win32Window::take_stop_playback_request() { return take_flag(stop_playback_request); }
bool Win32Window::take_rewind_request() { return take_flag(rewind_request); }
