// The game loop's histories: the rewind history and the undo stack, time travel, the input
// step's undo, and the OAM log and rewind self-test after presentation.
#include "app/game_loop.h"

#include "app/emulator_session.h"
#include "app/undo_step.h"
#include "backend/mgba_layer.h"
#include "backend/snapshot_adapters.h"
#include "shell/win32_window.h"

void GameLoop::build_histories() {
    rewind_history_ =
        std::make_unique<RewindHistory>(rewind_.capacity, rewind_.snapshot_interval, rewind_.window_frames());
    bind_histories();
}

void GameLoop::bind_histories() { bind_snapshot_histories(core(), rewind_.enabled, undo_, *rewind_history_); }

bool GameLoop::time_travel() {
    const TimeTravelResult result = time_travel_.pass(pass_.rewind_held, pass_.rewind_tap, *rewind_history_);
    if (result.stepped) {
        jump(PlayJump::RewindStep);
        run_silent_frame();
    }
    return result.to_presentation;
}

void GameLoop::input_step() {
    // While playing, the next replay entry replaces the pass's keys and undo requests wait.
    if (take_replay_entry()) return;
    if (!serve_undo_request(playing(), [this] { return window_->take_undo_request(); }, undo_, *rewind_history_))
        return;
    jump(PlayJump::UndoRestore);
    run_silent_frame();
}

// A frame with no keys whose sound is dropped: after a rewind step or an undo restore.
void GameLoop::run_silent_frame() {
    session_->run_frame(0);
    audio_path_.drop(core());
    ++run_.frame_counter;
}

void GameLoop::run_diagnostics() {
    if (oam_log_.is_open()) oam_log_.update(session_->probe(), run_.frame_counter, pass_.keys);
    smoke_.after_pass(run_.frame_counter, *rewind_history_);
}
