/*
 * Coordinates recording and playback of per-frame key entries, using a ReplayReader and a
 * ReplayWriter tied to one ROM id. Hooks power the machine on in the chosen mode and drive the
 * recording indicator; an empty hook is skipped. playing_ is the playback flag: input_entry and
 * burst_entry consume a frame only while it is set and clear it when the reader runs out.
 * Recording lasts while the writer is open and ends through the writer's finalize.
 */
#include "core/replay_control.h"

#include <utility>

#include "core/console.h"

ReplayControl::ReplayControl(std::string rom_id, ReplayHooks hooks)
    : rom_id_(std::move(rom_id)), hooks_(std::move(hooks)) {}

void ReplayControl::power_on(ReplayStart start) {
    if (hooks_.power_on) hooks_.power_on(start);
}

void ReplayControl::indicator(bool on) {
    if (hooks_.set_recording_indicator) hooks_.set_recording_indicator(on);
}

bool ReplayControl::load_for_play(const std::string& path, std::string& error, bool& wrong_rom) {
    wrong_rom = false;
    // Loading into a local reader leaves the current reader, and any playback in progress,
    // untouched when the file is bad or was made for another ROM.
    ReplayReader candidate;
    if (!candidate.load(path, error)) return false;
    if (!candidate.matches_rom(rom_id_)) {
        wrong_rom = true;
        return false;
    }
    reader_ = std::move(candidate);
    return true;
}

bool ReplayControl::finalize_recording() {
    if (!writer_.is_open()) return false;
    const bool saved = writer_.finalize();
    // The indicator goes off whether or not finalizing saved the file.
    indicator(false);
    return saved;
}

bool ReplayControl::start_up(const std::string& path) {
    std::string error;
    bool wrong_rom = false;
    if (!load_for_play(path, error, wrong_rom)) {
        kq::err_line("Replay: cannot play " + path + (wrong_rom ? " (ROM sha1 mismatch)" : " (" + error + ")"));
        return false;
    }
    power_on(ReplayStart::Playback);
    kq::out_linef("Replay: playing %s (%u frames)", path.c_str(), reader_.frame_count());
    playing_ = true;
    return true;
}

void ReplayControl::toggle_record(const std::string& stem) {
    if (writer_.is_open()) {
        const uint32_t frames = writer_.frame_count();
        if (finalize_recording()) kq::out_linef("Replay: saved %u frames to %s", frames, writer_.path().c_str());
        return;
    }
    // The file comes first: when it cannot be made, the game goes on untouched.
    if (!writer_.open_unique(stem, rom_id_)) {
        kq::err_line("Replay: cannot record to " + writer_.path() + " (" + writer_.error() + "); the game goes on");
        return;
    }
    power_on(ReplayStart::Recording);
    // Starting a recording ends any playback in progress; the machine has already been powered on
    // in recording mode.
    playing_ = false;
    indicator(true);
    kq::out_line("Replay: recording from power-on -> " + writer_.path() + " (F6 again to finish)");
}

void ReplayControl::stop_playback() {
    if (!playing_) return;
    kq::out_linef("Replay: playback stopped at frame %u/%u", reader_.cursor(), reader_.frame_count());
    playing_ = false;
}

void ReplayControl::play(const std::string& path) {
    std::string error;
    bool wrong_rom = false;
    if (!load_for_play(path, error, wrong_rom)) {
        if (wrong_rom) kq::err_line("Replay: recorded for a different ROM revision - refusing to play");
        else kq::err_line("Replay: " + error);
        return;
    }
    // An open recording is finalized before the machine powers on for playback.
    finalize_recording();
    power_on(ReplayStart::Playback);
    kq::out_linef("Replay: playing %s (%u frames, Tab fast-forwards)", path.c_str(), reader_.frame_count());
    playing_ = true;
}

void ReplayControl::finish_recording_for_rom_switch() {
    if (finalize_recording()) kq::out_line("Replay: recording finalized (ROM switch)");
}

bool ReplayControl::input_entry(GbaKeys& keys) {
    if (!playing_) return false;
    GbaKeys entry = 0;
    if (reader_.next_frame(entry)) {
        keys = entry;
    } else {
        // On the pass where the reader runs out, true is still returned but keys are left as the
        // caller set them.
        kq::out_linef("Replay: playback finished (%u frames)", reader_.frame_count());
        playing_ = false;
    }
    return true;
}

void ReplayControl::burst_entry(GbaKeys& keys) {
    if (!playing_) return;
    // Here keys are cleared when the replay runs out, so the ending frame presses nothing.
    if (!reader_.next_frame(keys)) {
        kq::out_linef("Replay: playback finished (%u frames)", reader_.frame_count());
        keys = 0;
        playing_ = false;
    }
}

void ReplayControl::record_frame(GbaKeys keys) {
    if (!writer_.is_open()) return;
    // A failed frame write only turns the indicator off.
    if (!writer_.write_frame(keys)) indicator(false);
}

void ReplayControl::finish() {
    if (!writer_.is_open()) return;
    // Unlike finalize_recording, this leaves the indicator as it is.
    const uint32_t frames = writer_.frame_count();
    if (writer_.finalize()) kq::out_linef("Replay: saved %u frames to %s", frames, writer_.path().c_str());
}
