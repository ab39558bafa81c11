#include "app/play_jump.h"

JumpResets resets_for(PlayJump jump) {
    JumpResets r;
    switch (jump) {
    case PlayJump::StateLoad:
        r.flush_audio = r.clear_rewind_history = r.clear_undo_stack = r.reset_cursor_tracker = true;
        break;
    case PlayJump::RewindStep:
        r.flush_audio = true;
        break;
    case PlayJump::UndoRestore:
        r.flush_audio = r.clear_rewind_history = r.reset_cursor_tracker = true;
        break;
    case PlayJump::RecordStart:
    case PlayJump::PlayStart:
        r.power_on = r.flush_audio = r.clear_rewind_history = r.clear_undo_stack = r.reset_cursor_tracker = true;
        r.replay_save_memory = true;
        break;
    case PlayJump::RomSwitch:
        // The sound goes on; the counters and one-shot writes keep their state.
        r.reset_navigator = r.clear_rewind_history = r.clear_undo_stack = r.reset_cursor_tracker = true;
        break;
    case PlayJump::ReplayEnd:
        // Play goes on where the replay left it, but nothing captured inside the replay may bring
        // the replay's save memory back into the player's game.
        r.player_save_memory = r.clear_rewind_history = r.clear_undo_stack = true;
        break;
    }
    return r;
}
