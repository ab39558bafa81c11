#pragma once
#include <string>

// The one-shot requests that menus and keys leave for the game loop. Each take hands a request
// out and clears it, so a request is served once.
class LoopRequests {
public:
    // A boot of `path`; `patch` (may be empty) is the patch chosen for that boot.
    void request_rom(const std::string& path, const std::string& patch = {}) {
        rom_ = path;
        rom_patch_ = patch;
    }
    void request_save(const std::string& path) { save_ = path; }
    void request_load(const std::string& path) { load_ = path; }
    void request_replay(const std::string& path) { replay_ = path; }
    void request_undo() { undo_ = true; }
    void request_record_toggle() { record_toggle_ = true; }
    void request_stop_playback() { stop_playback_ = true; }
    void request_rewind() { rewind_ = true; }

    std::string take_rom() { return take(rom_); }
    std::string take_rom_patch() { return take(rom_patch_); }
    std::string take_save() { return take(save_); }
    std::string take_load() { return take(load_); }
    std::string take_replay() { return take(replay_); }
    bool take_undo() { return take(undo_); }
    bool take_record_toggle() { return take(record_toggle_); }
    bool take_stop_playback() { return take(stop_playback_); }
    bool take_rewind() { return take(rewind_); }

    // What is pending, without taking it.
    const std::string& rom() const { return rom_; }
    const std::string& rom_patch() const { return rom_patch_; }
    const std::string& save() const { return save_; }
    const std::string& load() const { return load_; }
    const std::string& replay() const { return replay_; }
    bool undo() const { return undo_; }
    bool record_toggle() const { return record_toggle_; }
    bool stop_playback() const { return stop_playback_; }
    bool rewind() const { return rewind_; }

private:
    static std::string take(std::string& s) {
        std::string out = std::move(s);
        s.clear();
        return out;
    }
    static bool take(bool& b) {
        const bool out = b;
        b = false;
        return out;
    }

    std::string rom_, rom_patch_, save_, load_, replay_;
    bool undo_ = false, record_toggle_ = false, stop_playback_ = false, rewind_ = false;
};
