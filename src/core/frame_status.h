#pragma once
#include <cstdint>

// The run's state at presentation time, filled freshly by the loop in every pass and
// read by the side panel.
struct FrameStatus {
    bool fast_forward = false;
    bool rewinding = false;
    bool map_view = false;
    bool cursor_known = false;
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
    bool recording = false;
    bool playing = false;
    uint32_t replay_frame = 0;
    uint32_t replay_total = 0;
    uint16_t keys = 0;  // GbaKeys
    int32_t cheat_count = 0;
    // The forecast record joins here with the probe state.
};
