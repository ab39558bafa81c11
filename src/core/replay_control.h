#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "core/gba_keys.h"
#include "core/replay_file.h"

// Which of the two power-on points is reached.
enum class ReplayStart { Recording, Playback };

// What the loop does when the replay side asks for it.
struct ReplayHooks {
    // A power-on point: reset the core, restart the fps window, flush the sound, clear both
    // histories and the cursor tracker, zero the frame counters and re-arm the one-shot writes.
    std::function<void(ReplayStart start)> power_on;
    // The window's recording check mark.
    std::function<void(bool recording)> set_recording_indicator;
};

// The loop's recorder, player and `playing` flag: recording and playback start from power-on
// and exclude each other. Lines go to the console; the core and window are reached only
// through the hooks.
class ReplayControl {
public:
    ReplayControl(std::string rom_id, ReplayHooks hooks);

    // The start-up replay: plays `path` from power-on when it loads and matches the ROM,
    // otherwise "Replay: cannot play <path> (<reason>)". True when playback started.
    bool start_up(const std::string& path);
    // F6: finishes an open recording, or starts one from power-on in a new file named
    // stem + ".kqr" (a taken name gets "_2", "_3", ...).
    void toggle_record(const std::string& stem);
    // A stop request: ends a running playback, with a line; dropped without one.
    void stop_playback();
    // A play request. The file is loaded into a fresh reader; a file that fails to load or
    // belongs to another ROM leaves everything as it was, a running playback included.
    void play(const std::string& path);

    // ROM switch: finishes an open recording ("Replay: recording finalized (ROM switch)" once saved).
    void finish_recording_for_rom_switch();
    // ROM switch: a playback ends silently.
    void drop_playback() { playing_ = false; }
    // ROM switch: replays are stamped with and checked against `rom_id` from now on.
    void set_rom_id(std::string rom_id) { rom_id_ = std::move(rom_id); }

    // The input step: while playing, replaces `keys` with the next recorded entry, or ends the
    // playback with "Replay: playback finished (N frames)" and leaves `keys` as they are. True
    // when a playback took the step (an undo request then waits).
    bool input_entry(GbaKeys& keys);
    // The second and later frames of a burst: the next entry while playing; at the end of the
    // replay the finishing line, and `keys` = 0 for the rest of the burst.
    void burst_entry(GbaKeys& keys);
    // One emulated normal or burst frame: stored while a recording is open. A write failure
    // ends the recording (the writer reports it) and clears the indicator.
    void record_frame(GbaKeys keys);

    // End of the run: an open recording is finalized with "Replay: saved N frames to <path>".
    // The indicator is left as it is.
    void finish();

    bool recording() const { return writer_.is_open(); }
    bool playing() const { return playing_; }
    // Side-panel progress: entries consumed while playing, else the recorder's count.
    uint32_t status_frame() const { return playing_ ? reader_.cursor() : writer_.frame_count(); }
    // Length of the last replay loaded for play.
    uint32_t status_total() const { return reader_.frame_count(); }
    const ReplayWriter& writer() const { return writer_; }
    const ReplayReader& reader() const { return reader_; }

private:
    // Loads `path` into a new reader and keeps it only when it loaded and matches the ROM.
    bool load_for_play(const std::string& path, std::string& error, bool& wrong_rom);
    // Finalizes an open recording and clears the indicator; true when it was saved.
    bool finalize_recording();
    void power_on(ReplayStart start);
    void indicator(bool on);

    std::string rom_id_;
    ReplayHooks hooks_;
    ReplayWriter writer_;
    ReplayReader reader_;
    bool playing_ = false;
};
