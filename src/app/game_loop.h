#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/frame_audio.h"
#include "app/loop_settings.h"
#include "app/oam_movement_log.h"
#include "app/pacing.h"
#include "app/play_jump.h"
#include "app/rewind_smoke.h"
#include "app/speed_meter.h"
#include "app/time_travel.h"
#include "core/cheat_codes.h"
#include "core/gba_keys.h"
#include "core/hud_probe.h"
#include "core/ini_file.h"
#include "core/rom_image.h"
#include "core/settings_store.h"
#include "core/snapshot_history.h"
#include "nav/cursor_tile.h"
#include "nav/map_navigator.h"

struct FrameImage;
struct FrameStatus;
struct mCore;
class EmulatorSession;
class ReplayControl;
class Win32Window;
class WaveOutAudio;
namespace kqp {
class StopSignals;
class WaitableTimer;
}

// What a play run is asked to do.
struct LoopOptions {
    std::string rom_path;
    RomImage rom;                // the image main loaded: its bytes give the ROM id
    int32_t frame_limit = 0;     // 0 or less: no limit
    std::string oam_log_path;    // empty: no OAM log
    bool rewind_smoke = false;
    std::string ips_path;        // explicit patch for every boot; empty: config.ini decides
    std::string replay_path;     // replay to play from power-on; empty: none
    bool remember_rom_path = false;  // store rom_path in config.ini once the ROM has booted
};

// The interactive game: builds the window, sound and core, runs one pass per presented
// picture until the window closes or the frame limit is reached, and releases everything.
// Errors are reported here ("Error in run_game_loop: ..."); the result is false after one.
// With `remember_rom_path`, [Paths] rom_path is stored once the ROM has booted.
bool run_game_loop(std::string rom_path, RomImage rom, int32_t frame_limit, const std::string& oam_log_path,
                   bool rewind_smoke, const std::string& ips_path, const std::string& replay_path,
                   const SettingsStore& settings, bool remember_rom_path = false);

// One run: the parts it owns, created in the order of its members and released in reverse.
class GameLoop {
public:
    GameLoop(LoopOptions options, SettingsStore settings);
    ~GameLoop();
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    // Stop signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) are caught from here until the loop is destroyed.
    void set_up();
    // Passes until the window closes or a stop condition holds. A stop signal or a lost display
    // connection ends the loop at the next pass, as the window's closing does.
    void run();
    // One loop pass; afterwards stopped() tells whether the loop must end.
    void pass();
    // The end-of-run line and the core's release.
    void tear_down();

    bool stopped() const;
    Win32Window& window() { return *window_; }
    mCore* core() const;
    uint64_t frame_counter() const { return run_.frame_counter; }
    uint64_t audio_frames_emitted() const { return audio_path_.frames_emitted(); }
    const UndoStack& undo_stack() const { return undo_; }
    const RewindHistory& rewind_history() const { return *rewind_history_; }
    // A replay file is being recorded / played.
    bool recording() const;
    bool playing() const;
    // Finalizes a recording still open ("Replay: saved ..."); the end of every run, errors included.
    void finish_replay();

private:
    // The steps of a pass, in pass order.
    void begin_pass();
    void switch_rom();
    void keep_staged_patch(const std::string& patch);
    bool pump_events();
    bool stop_from_outside();
    // The display was lost inside a toolkit call: the run ends there, as tear_down ends it.
    void end_on_lost_display();
    void update_map_view();
    void read_cheats_switch();
    void serve_replay_requests();
    void end_finished_replay();
    void serve_save_request();
    void serve_load_request();
    void read_speed_keys();
    bool take_replay_entry();
    void run_frames();
    void normal_frame();
    void apply_cheat_codes();
    void fast_forward_burst();
    void replay_burst_frame(int n, GbaKeys& keys);
    void apply_randomize_writes();
    void measure_speed();
    void copy_picture();
    void draw_overlays();
    void present();
    void fill_replay_status(FrameStatus& status) const;
    void pace();
    void keep_save_memory();
    void check_stop();

    // Histories, time travel and the diagnostics after presentation (game_loop_history.cpp).
    void build_histories();
    void bind_histories();
    bool time_travel();  // true: the pass goes straight to presentation
    void input_step();
    void run_silent_frame();
    void run_diagnostics();

    // Map navigation (game_loop_nav.cpp).
    void build_navigator();
    void steer_map_cursor();
    void track_cursor_moves();

    // Every jump in play time goes through here.
    void jump(PlayJump kind);

    // Set-up of the cheats, the replay control and the start-up replay.
    void load_cheat_codes();
    void create_replay_control();
    void start_up_replay();

    static uint64_t now();
    void perf_stamp(PerfReport::Phase phase) {
        if (run_.perf_enabled) perf_.stamp(phase, now());
    }

    LoopOptions options_;
    SettingsStore settings_;

    // Owned for the whole run; the signal catcher goes last.
    std::unique_ptr<kqp::StopSignals> stop_signals_;
    std::unique_ptr<FrameImage> frame_;
    std::unique_ptr<Win32Window> window_;
    std::unique_ptr<WaveOutAudio> audio_;
    IniFile config_;
    std::unique_ptr<EmulatorSession> session_;
    std::unique_ptr<MapNavigator> nav_;
    RewindSettings rewind_;
    std::unique_ptr<RewindHistory> rewind_history_;
    UndoStack undo_{10};
    CursorMoveTracker cursor_moves_;
    TimeTravel time_travel_;
    CheatSet cheats_;
    std::string rom_id_;
    std::unique_ptr<ReplayControl> replay_;
    RandomizeSettings randomize_;
    FrameAudio audio_path_;
    double refresh_rate_ = 0;
    SpeedMeter speed_;
    VsyncState vsync_;
    PerfReport perf_;
    ProbeState probe_state_;  // refreshed in every normal frame
    OamMovementLog oam_log_;
    RewindSmokeTest smoke_{false};
    std::unique_ptr<kqp::WaitableTimer> timer_;

    // Loop variables that last the run.
    struct RunState {
        uint64_t frame_counter = 0;
        GbaKeys previous_keys = 0;  // keys of the last normal or burst frame
        bool randomize_applied = false;
        bool order_point_reported = false;
        bool previous_fast_forward = false;
        uint64_t next_deadline = 0;
        bool perf_enabled = false;
        double rewind_window_seconds = 0;
        bool stop = false;
    } run_;

    // The state of one pass, cleared at its start.
    struct PassState {
        GbaKeys keys = 0;
        bool map_view = false;
        bool rewind_held = false;
        bool rewind_tap = false;  // the menu's one-step rewind
        bool fast_forward = false;
        bool vsync_waited = false;
    } pass_;
};
