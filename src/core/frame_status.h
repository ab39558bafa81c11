#pragma once
#include <cstdint>

#include "core/gba_keys.h"
#include "core/hud_probe.h"

// The run's state at presentation time, built fresh by the loop in every pass (texts empty,
// numbers 0), filled field by field and read by the side panel.
struct FrameStatus {
    bool fast_forward = false;  // held or latched
    bool rewinding = false;     // rewind held (a one-step request alone does not set it)
    bool map_view = false;
    bool cursor_known = false;  // ProbeState cursor_found
    int32_t cursor_x = 0;
    int32_t cursor_y = 0;
    int32_t undo_depth = 0;
    int32_t undo_capacity = 0;
    int32_t rewind_depth = 0;
    int32_t rewind_capacity = 0;
    double rewind_window_seconds = 0;
    double fps = 0;
    double speed_percent = 0;
    uint64_t frames = 0;
    bool recording = false;     // a replay file is open for writing
    bool playing = false;
    uint32_t replay_frame = 0;  // reader's cursor while playing, else the writer's frame count
    uint32_t replay_total = 0;  // frame count of the last loaded replay
    GbaKeys keys = 0;           // the pass's keys
    int32_t cheat_count = 0;    // 0 while cheats are switched off
    Forecast forecast;          // copy of the ProbeState forecast
};
