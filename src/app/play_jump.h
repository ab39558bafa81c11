#pragma once

// The moments at which play time jumps: everything that follows the course of play must
// forget what it saw before.
enum class PlayJump {
    StateLoad,    // a state file was loaded
    RewindStep,   // time travel stepped back one snapshot
    UndoRestore,  // an order point was restored
    RecordStart,  // a recording starts from power-on
    PlayStart,    // a replay starts from power-on
    RomSwitch,    // another ROM was booted
    ReplayEnd,    // a recording or playback ended: the player's game goes on
};

// What one jump resets.
struct JumpResets {
    bool flush_audio = false;           // queued sound belongs to the old time
    bool power_on = false;              // core reset; counters, fps window and one-shot writes re-armed
    bool clear_rewind_history = false;
    bool clear_undo_stack = false;
    bool reset_cursor_tracker = false;
    bool reset_navigator = false;
    bool replay_save_memory = false;    // the cartridge gets an empty save memory; the save file waits
    bool player_save_memory = false;    // the player's save memory goes back into the cartridge
};

JumpResets resets_for(PlayJump jump);
