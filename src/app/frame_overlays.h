#pragma once
#include <cstdint>

#include "core/gba_keys.h"

struct FrameImage;
struct InputFrame;
struct ProbeState;
namespace kq { class ProbeBackend; }

// What the overlays of one pass show, and whether each is on.
struct OverlayState {
    bool map_view = false;       // the pointer overlays are drawn only in map view
    bool show_hud = false;
    bool input_display = false;
    GbaKeys keys = 0;            // the pass's keys
    uint64_t frame_counter = 0;
    bool recording = false;      // a replay recording is open
    bool playing = false;        // a replay is playing
};

// The map's pointer overlays: with the first present mouse sample of the pass lying on the
// picture, brackets around the map tile under it (BG2 scroll read through the probe) and
// the pointer arrow at it. A first present sample outside the picture draws nothing.
void draw_pointer_overlays(FrameImage& frame, const InputFrame& input, kq::ProbeBackend& probe);

// All overlays of a pass, in order: pointer overlays (map view), tactical HUD, input display.
void draw_frame_overlays(FrameImage& frame, const OverlayState& state, const InputFrame& input,
                         kq::ProbeBackend& probe, const ProbeState& probe_state);
