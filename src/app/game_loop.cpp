/*
 * Runs the game. set_up builds, in order, the window, audio, emulator session, navigator,
 * histories, cheats, replay control and timer. run repeats pass until the stop flag is set or the
 * window stops running. Each pass serves the window's requests, runs either a time-travel step or
 * real frames, then copies, draws, presents, paces and checks the stop rules. Every break in play
 * (ROM switch, state load, replay start or end) goes through jump, which applies the reset set
 * resets_for picks. run_game_loop wraps the whole run and turns any exception into a false result
 * after finishing an open recording.
 */
#include "app/game_loop.h"

#include <cstring>
#include <ctime>
#include <exception>
#include <stdexcept>

#include "app/emulator_session.h"
#include "app/frame_overlays.h"
#include "app/history_status.h"
#include "app/map_view.h"
#include "app/rom_path.h"
#include "app/undo_step.h"
#include "backend/mgba_layer.h"
#include "backend/probe_state_update.h"
#include "core/console.h"
#include "core/frame_image.h"
#include "core/frame_status.h"
#include "core/replay_control.h"
#include "core/sha1.h"
#include "platform/gui.h"
#include "platform/process.h"
#include "platform/stop_signals.h"
#include "platform/waitable_timer.h"
#include "shell/wave_out_audio.h"
#include "shell/win32_window.h"

namespace {

// Printed both by the display-lost handler and by the outside-stop check in the event pump.
constexpr const char* kDisplayLostLine = "The display connection was lost; ending the run";

}  // namespace

GameLoop::GameLoop(LoopOptions options, SettingsStore settings)
    : options_(std::move(options)), settings_(std::move(settings)) {}

// The handler registered in set_up holds this pointer, so it is unregistered before the loop goes
// away.
GameLoop::~GameLoop() { kqp::set_display_lost_handler(nullptr, nullptr); }

uint64_t GameLoop::now() { return kqp::monotonic_ns(); }

// window_ exists only after set_up, so this is valid only from then on.
bool GameLoop::stopped() const { return run_.stop || !window_->running; }

// Null until set_up builds the session.
mCore* GameLoop::core() const { return session_ ? session_->core() : nullptr; }

bool GameLoop::recording() const { return replay_ && replay_->recording(); }

bool GameLoop::playing() const { return replay_ && replay_->playing(); }

void GameLoop::set_up() {
    stop_signals_ = std::make_unique<kqp::StopSignals>();
    frame_ = std::make_unique<FrameImage>();
    // The window opens before the core boots, so a run with no display fails before any emulator
    // exists.
    window_ = std::make_unique<Win32Window>(960, 640, Win32Window::kDefaultTitle, settings_);
    // Without a window nothing could be shown or played: the run ends as a failure.
    if (!window_->running) throw std::runtime_error("no window could be opened (no display?)");
    audio_ = std::make_unique<WaveOutAudio>();

    // Window settings are applied only when the file was read; otherwise the window keeps its
    // defaults.
    if (settings_.read(config_) == SettingsStore::Read::loaded) window_->load_settings(config_);

    // A boot failure throws here, which run_game_loop reports as a failed run.
    session_ = std::make_unique<EmulatorSession>(settings_, options_.ips_path, options_.rom_path);
    if (options_.remember_rom_path) remember_rom_path(settings_, options_.rom_path);
    // The ROM id hashes the image bytes as loaded, the same way switch_rom derives it for a new
    // ROM.
    rom_id_ = sha1_hex(options_.rom.bytes.data(), options_.rom.bytes.size());
    build_navigator();

    rewind_ = read_rewind_settings(config_);
    build_histories();
    load_cheat_codes();
    // Needs rom_id_ from above; its power_on hook calls jump, which uses the session, navigator
    // and histories built earlier.
    create_replay_control();
    randomize_ = read_randomize_settings(config_);
    // The probe state starts empty; the OAM log opens here.
    if (!options_.oam_log_path.empty()) oam_log_.open(options_.oam_log_path);
    smoke_ = RewindSmokeTest(options_.rewind_smoke);

    kq::out_linef("Core audio sample rate: %u Hz (audio backend %s)", kq_mgba_audio_sample_rate(core()),
                  audio_->open ? "active" : "inactive");

    refresh_rate_ = window_->monitor_refresh_rate();
    const uint64_t start = now();
    run_.next_deadline = start;
    speed_.restart(start, 0);
    // Comes after the clocks are started, since a replay started here can power on through jump,
    // which restarts the speed meter.
    start_up_replay();

    run_.perf_enabled = kqp::env_is_one("KQ_PERF");
    timer_ = kqp::WaitableTimer::create();
    run_.rewind_window_seconds = rewind_.window_frames() / kConsoleFrameRate;
    // this goes to the handler as an opaque pointer and is cast back in the callback.
    kqp::set_display_lost_handler([](void* self) { static_cast<GameLoop*>(self)->end_on_lost_display(); }, this);
}

// Ends the run from inside the handler: tear_down finishes any replay and releases the core
// (storing its save memory), then the OAM log is closed.
void GameLoop::end_on_lost_display() {
    kq::err_line(kDisplayLostLine);
    tear_down();
    oam_log_.close();
}

void GameLoop::run() {
    while (!stopped()) pass();
}

// The order of steps within a pass is fixed and matters.
void GameLoop::pass() {
    begin_pass();
    // A pending ROM switch is served before events are pumped.
    if (!window_->requests().rom().empty()) switch_rom();
    // If the pump ends the run, the pass stops here: no frames, drawing, presenting or pacing.
    if (!pump_events()) return;
    read_cheats_switch();
    update_map_view();
    serve_replay_requests();
    end_finished_replay();
    serve_save_request();
    serve_load_request();
    read_speed_keys();
    // time_travel true means it handled the pass, so no input step or frames run.
    if (!time_travel()) {
        input_step();
        run_frames();
    }
    // Rewinding wins over fast forward: -1 rewind, 1 fast forward, 0 normal.
    window_->set_speed_indicator(pass_.rewind_held ? -1 : (pass_.fast_forward ? 1 : 0));
    measure_speed();
    copy_picture();
    draw_overlays();
    present();
    run_diagnostics();
    end_finished_replay();
    keep_save_memory();
    pace();
    check_stop();
}

void GameLoop::begin_pass() {
    // Every pass starts from a default PassState; only run_ carries over.
    pass_ = PassState{};
    if (run_.perf_enabled) perf_.begin_pass(now());
}

void GameLoop::switch_rom() {
    // Taking the request empties it, so a failed switch is not retried on the next pass.
    const std::string path = window_->take_pending_rom();
    const std::string patch = window_->take_pending_rom_patch();
    kq::out_line("Switching to new ROM: " + path);
    std::string rom_id;
    // Both the image load and the boot are inside the try; on failure rom_id_, the replay and the
    // histories stay with the old game.
    try {
        // The new ROM's id is the SHA-1 of its file as chosen, unpatched, as at start-up.
        const RomImage image = load_rom_image(path);
        rom_id = sha1_hex(image.bytes.data(), image.bytes.size());
        session_->switch_rom(path, patch);
    } catch (const std::exception& e) {
        kq::err_line(std::string("Switching failed: ") + e.what() + "; continuing with " + session_->rom_path());
        return;
    }
    // The recording belongs to the old ROM; a failed switch above leaves it running with the old game.
    replay_->finish_recording_for_rom_switch();
    // Only reached after a successful boot, so the id, the stored path and the patch follow the
    // ROM now running.
    rom_id_ = rom_id;
    replay_->set_rom_id(rom_id_);
    settings_.update([&](IniFile& ini) { ini.set("Paths", "rom_path", path); });
    if (!patch.empty()) keep_staged_patch(patch);
    build_navigator();
    bind_histories();
    // Resets for the new game come before any playback is dropped.
    jump(PlayJump::RomSwitch);
    replay_->drop_playback();
}

// A patch chosen for a reboot is stored for later boots only once the ROM has booted with it.
void GameLoop::keep_staged_patch(const std::string& patch) {
    // Stored only if the booted core reports this same patch; otherwise an explicit --ips explains
    // why. With neither, nothing is said.
    if (session_->patch_path() == patch)
        settings_.update([&](IniFile& ini) { ini.set("Patches", "ips_path", patch); });
    else if (!options_.ips_path.empty())
        kq::err_line("IPS patch not stored: --ips " + options_.ips_path + " applies to every boot of this run");
}

bool GameLoop::pump_events() {
    // Checked before and after the pump: nothing more goes to a lost display.
    kqp::check_display_connection();
    // Short-circuit order: an outside stop skips the pump, the pump returning false (window
    // closed) stops, and an outside stop caught during the pump also stops.
    if (!stop_from_outside() && window_->pump_events(pass_.keys) && !stop_from_outside()) {
        perf_stamp(PerfReport::Events);
        return true;
    }
    // Setting run_.stop makes stopped() end run's loop after this pass.
    run_.stop = true;
    return false;
}

bool GameLoop::stop_from_outside() {
    if (kqp::display_lost()) {
        kq::err_line(kDisplayLostLine);
        return true;
    }
    const int signal = kqp::caught_stop_signal();
    if (signal == 0) return false;
    // strsignal gives a readable name for the signal number.
    kq::out_linef("Caught signal %d (%s); ending the run", signal, strsignal(signal));
    return true;
}

void GameLoop::update_map_view() {
    // Without a symbol table there are no cursor addresses, so the map view never holds.
    pass_.map_view = compute_map_view(session_->probe(), nav_->table.cursor.x_addr, nav_->table.cursor.y_addr);
    steer_map_cursor();
    perf_stamp(PerfReport::Probe);
}

void GameLoop::read_cheats_switch() { cheats_.enabled = window_->display().cheats_enabled; }

void GameLoop::serve_replay_requests() {
    // A toggle that starts recording names the file from the current time.
    if (window_->take_record_toggle_request()) replay_->toggle_record(replay_file_stem(std::time(nullptr)));
    if (window_->take_stop_playback_request()) replay_->stop_playback();
    if (!window_->requests().replay().empty()) replay_->play(window_->take_pending_replay());
}

// Checked as soon as the replay requests are served (before a state load, time travel or undo of
// the pass) and again at the end of the pass, after a playback ran out.
void GameLoop::end_finished_replay() {
    // The cartridge still holds a replay's memory but nothing records or plays: the ReplayEnd jump
    // brings back the player's memory.
    if (session_->in_replay() && !recording() && !playing()) jump(PlayJump::ReplayEnd);
}

void GameLoop::serve_save_request() {
    const std::string path = window_->take_pending_save();
    if (path.empty()) return;
    // A state saved during a replay leaves the replay's save memory out: loaded later, it keeps
    // the save memory of the game it is loaded into.
    const StateSaveMemory memory = session_->in_replay() ? StateSaveMemory::left_out : StateSaveMemory::included;
    // The memory choice made above is passed to the core's state save.
    if (kq_mgba_save_state(core(), path.c_str(), memory)) kq::out_line("Successfully saved state to: " + path);
    else kq::err_line("Failed to save state to: " + path);
}

void GameLoop::serve_load_request() {
    const std::string path = window_->take_pending_load();
    if (path.empty()) return;
    // Checked before the file is touched, so playback keeps its state.
    if (playing()) {
        kq::out_line("Replay: load state ignored during playback (it would desync)");
        return;
    }
    // The known save chip goes with the load (-1 while unknown); only a successful load triggers
    // the StateLoad resets.
    if (!kq_mgba_load_state(core(), path.c_str(), session_->cartridge_chip())) {
        kq::err_line("Failed to load state from: " + path);
        return;
    }
    kq::out_line("Successfully loaded state from: " + path);
    jump(PlayJump::StateLoad);
}

void GameLoop::read_speed_keys() {
    pass_.rewind_held = window_->rewind_held;
    // Fast forward runs while the key is held or its latch is on.
    pass_.fast_forward = window_->fast_forward_held || window_->fast_forward_latch;
    pass_.rewind_tap = window_->take_rewind_request();
}

bool GameLoop::take_replay_entry() { return replay_->input_entry(pass_.keys); }

void GameLoop::run_frames() {
    if (pass_.fast_forward) fast_forward_burst();
    else normal_frame();
}

void GameLoop::normal_frame() {
    // previous_fast_forward still holds the last pass's value, so this prints once when fast
    // forward ends.
    if (run_.previous_fast_forward) kq::out_line("Fast-forward: back to 1x");
    // The probe state and the game's volume are read before the frame runs.
    update_probe_state(probe_state_, session_->probe());
    audio_path_.read_game_level(session_->probe());
    perf_stamp(PerfReport::Probe);
    // The order point is taken from this pass's keys against the previous frame's, before the
    // frame changes the game.
    capture_order_point(pass_.keys, run_.previous_keys, pass_.map_view, playing(), undo_,
                        run_.order_point_reported);
    // Recorded before the frame runs, so the recording holds the same keys the frame got.
    replay_->record_frame(pass_.keys);
    session_->run_frame(pass_.keys);
    perf_stamp(PerfReport::Emu);
    // Cheats are written after the frame and before the rewind tick, so any snapshot taken holds
    // them.
    apply_cheat_codes();
    rewind_history_->tick();
    perf_stamp(PerfReport::Rewind);
    track_cursor_moves();
    // Incremented before the randomize check: with apply_frame 60, the writes land right after the
    // 60th counted frame.
    ++run_.frame_counter;
    run_.previous_keys = pass_.keys;
    // The randomize writes are checked only here, so a fast-forward burst never applies them.
    apply_randomize_writes();
    // Audio is emitted last, after every write of the frame.
    audio_path_.emit(core(), *audio_, vsync_.mode, refresh_rate_);
    perf_stamp(PerfReport::Audio);
}

void GameLoop::fast_forward_burst() {
    // Entering fast forward drops queued 1x audio; burst frames only discard their samples.
    if (!run_.previous_fast_forward) audio_->flush();
    GbaKeys keys = pass_.keys;
    // The callback gets the frame's number n within the burst; keys can change from one burst
    // frame to the next during a replay.
    run_fast_forward_burst(
        [&](int32_t n) {
            replay_burst_frame(n, keys);
            session_->run_frame(keys);
            audio_path_.drop(core());
        },
        now, *rewind_history_, run_.frame_counter);
    // The next frame compares against the keys of the burst's last frame.
    run_.previous_keys = keys;
}

void GameLoop::replay_burst_frame(int n, GbaKeys& keys) {
    // The first frame uses the entry the input step took for this pass.
    if (n > 1) replay_->burst_entry(keys);
    replay_->record_frame(keys);
}

void GameLoop::apply_cheat_codes() {
    // The core pointer is captured by value for both write callbacks.
    mCore* c = core();
    apply_cheats(
        cheats_, [c](uint32_t address, uint8_t value) { kq_mgba_write8(c, address, value); },
        [c](uint32_t address, uint16_t value) { kq_mgba_write16(c, address, value); });
}

void GameLoop::apply_randomize_writes() {
    // Applied once per power-on (jump clears the flag), and only when writes exist and the counter
    // reached apply_frame.
    if (randomize_.writes.empty() || run_.randomize_applied ||
        run_.frame_counter < static_cast<uint64_t>(randomize_.apply_frame))
        return;
    for (const RandomizeWrite& w : randomize_.writes) kq_mgba_write8(core(), w.address, w.value);
    kq::out_linef("Randomize: applied %zu RAM write(s) at frame %llu", randomize_.writes.size(),
                  static_cast<unsigned long long>(run_.frame_counter));
    run_.randomize_applied = true;
}

void GameLoop::measure_speed() { speed_.update(now(), run_.frame_counter); }

void GameLoop::copy_picture() {
    copy_core_pixels(session_->video().data(), frame_->pixels.data(), frame_->pixels.size());
    perf_stamp(PerfReport::Copy);
}

void GameLoop::draw_overlays() {
    OverlayState state;
    state.map_view = pass_.map_view;
    state.show_hud = window_->display().show_hud;
    state.input_display = window_->display().input_display;
    state.keys = pass_.keys;
    state.frame_counter = run_.frame_counter;
    state.recording = recording();
    state.playing = playing();
    draw_frame_overlays(*frame_, state, window_->input, session_->probe(), probe_state_);
    perf_stamp(PerfReport::Overlay);
}

void GameLoop::present() {
    FrameStatus status;
    status.fast_forward = pass_.fast_forward;
    status.rewinding = pass_.rewind_held;
    status.map_view = pass_.map_view;
    status.cursor_known = probe_state_.cursor_found;
    status.cursor_x = probe_state_.cursor_x;
    status.cursor_y = probe_state_.cursor_y;
    fill_history_status(status, undo_, *rewind_history_, run_.rewind_window_seconds);
    status.fps = speed_.fps();
    status.speed_percent = speed_.speed_percent();
    status.frames = run_.frame_counter;
    fill_replay_status(status);
    status.keys = pass_.keys;
    status.forecast = probe_state_.forecast;
    window_->present_frame(frame_.get(), &status);
    if (run_.perf_enabled) perf_.render_stamp(now());
    // Whether vsync waited feeds both the vsync mode and the pacing below.
    pass_.vsync_waited = window_->wait_vsync();
    update_vsync_mode(vsync_, pass_.vsync_waited, refresh_rate_);
    perf_stamp(PerfReport::Vsync);
}

void GameLoop::fill_replay_status(FrameStatus& status) const {
    status.recording = replay_->recording();
    status.playing = replay_->playing();
    status.replay_frame = replay_->status_frame();
    status.replay_total = replay_->status_total();
    status.cheat_count = cheats_.enabled ? static_cast<int32_t>(cheats_.codes.size()) : 0;
}

void GameLoop::pace() {
    // Told whether vsync already waited or fast forward runs, with a monotonic clock and a spin
    // hook, it returns the next deadline.
    run_.next_deadline = pace_to_deadline(run_.next_deadline, pass_.vsync_waited || pass_.fast_forward,
                                          {[] { return kqp::monotonic_ns(); }, [] { kqp::cpu_relax(); }},
                                          timer_.get());
    // Perf reports exist only with KQ_PERF set to one; empty reports print nothing.
    if (!run_.perf_enabled) return;
    const std::string report = perf_.pace_stamp(now(), static_cast<int32_t>(audio_->queued_frames()));
    if (!report.empty()) kq::err_text(report);
}

void GameLoop::keep_save_memory() { session_->keep_save_memory(now()); }

void GameLoop::check_stop() {
    // Saved at the end of the pass so the next pass can see fast forward start or end.
    run_.previous_fast_forward = pass_.fast_forward;
    if (smoke_.finished(run_.frame_counter)) run_.stop = true;
    // A frame limit of zero or less never stops the run.
    if (options_.frame_limit > 0 && run_.frame_counter >= static_cast<uint64_t>(options_.frame_limit)) run_.stop = true;
}

void GameLoop::jump(PlayJump kind) {
    // The resets depend on the kind of jump; their order below is fixed.
    const JumpResets r = resets_for(kind);
    // The save memory is switched before the power-on reset, so the game restarts with the memory
    // it should see.
    if (r.replay_save_memory) session_->begin_replay_save_memory();
    if (r.player_save_memory) session_->end_replay_save_memory();
    // Power-on also restarts the frame count, previous keys, the one-shot randomize writes and the
    // speed meter.
    if (r.power_on) {
        kq_mgba_reset(core());
        run_.frame_counter = 0;
        run_.previous_keys = 0;
        run_.randomize_applied = false;
        speed_.restart(now(), 0);
    }
    // Audio queued from before the jump would play over the new state.
    if (r.flush_audio) audio_->flush();
    if (r.reset_navigator) nav_->reset();
    if (r.clear_rewind_history) rewind_history_->clear();
    if (r.clear_undo_stack) undo_.clear();
    if (r.reset_cursor_tracker) cursor_moves_.reset();
}

void GameLoop::load_cheat_codes() {
    load_cheats(cheats_, config_);
    report_armed_cheats(cheats_);
}

void GameLoop::create_replay_control() {
    ReplayHooks hooks;
    // Both a recording start and a playback start power the console on through jump.
    hooks.power_on = [this](ReplayStart start) {
        jump(start == ReplayStart::Recording ? PlayJump::RecordStart : PlayJump::PlayStart);
    };
    hooks.set_recording_indicator = [this](bool on) { window_->set_recording_indicator(on); };
    replay_ = std::make_unique<ReplayControl>(rom_id_, std::move(hooks));
}

void GameLoop::start_up_replay() {
    if (!options_.replay_path.empty()) replay_->start_up(options_.replay_path);
}

void GameLoop::finish_replay() {
    if (replay_) replay_->finish();
}

void GameLoop::tear_down() {
    // The replay is finished first, then the counts are reported, then the session stores save
    // memory and frees the core.
    finish_replay();
    kq::out_linef("Ran %llu frames; audio samples emitted: %llu", static_cast<unsigned long long>(run_.frame_counter),
                  static_cast<unsigned long long>(audio_path_.frames_emitted()));
    // Also safe after end_on_lost_display already released, since release does nothing more the
    // second time.
    session_->release();
}

bool run_game_loop(std::string rom_path, RomImage rom, int32_t frame_limit, const std::string& oam_log_path,
                   bool rewind_smoke, const std::string& ips_path, const std::string& replay_path,
                   const SettingsStore& settings, bool remember_rom_path) {
    // Declared outside the try so the failure path below can still reach the loop.
    std::unique_ptr<GameLoop> loop;
    try {
        loop = std::make_unique<GameLoop>(LoopOptions{std::move(rom_path), std::move(rom), frame_limit, oam_log_path,
                                                      rewind_smoke, ips_path, replay_path, remember_rom_path},
                                          settings);
        loop->set_up();
        loop->run();
        loop->tear_down();
        return true;
    } catch (const std::exception& e) {
        kq::err_linef("Error in run_game_loop: %s", e.what());
    }
    // An open recording keeps what it recorded, so it never loads as an empty replay.
    try {
        // An error while finishing is swallowed so the caller still receives false.
        if (loop) loop->finish_replay();
    } catch (const std::exception&) {
    }
    // Every path that threw ends here as a failed run.
    return false;
}
