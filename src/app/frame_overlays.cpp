/*
 * Draws the overlays of one pass onto the frame image. The pointer overlays map the first present
 * mouse sample to a 16x16 map tile through the BG2 scroll registers.
 */
#include "app/frame_overlays.h"

#include <algorithm>
#include <iterator>

#include "backend/probe_backend.h"
#include "core/frame_image.h"
#include "core/gba_memory.h"
#include "core/hud_probe.h"
#include "core/input_frame.h"
#include "shell/overlays.h"

void draw_pointer_overlays(FrameImage& frame, const InputFrame& input, kq::ProbeBackend& probe) {
    // sample_count can exceed the array, so only the held entries are scanned.
    const uint64_t held = std::min<uint64_t>(input.sample_count, std::size(input.samples));
    const MouseSample* first = nullptr;
    for (uint64_t i = 0; i < held && first == nullptr; ++i)
        if (input.samples[i].present) first = &input.samples[i];
    // Only the first present sample counts; if it lies outside the picture, later samples are not
    // tried.
    if (first == nullptr || !first->inside) return;

    const uint32_t scroll_x = probe.read16(kRegBg2hofs) & 0xFFFF;
    const uint32_t scroll_y = probe.read16(kRegBg2vofs) & 0xFFFF;
    // Picture x plus scroll gives a map pixel, for example x 100 with scroll 40 gives 140 / 16 =
    // tile 8.
    const int32_t tile_x = (first->x + static_cast<int32_t>(scroll_x)) / 16;
    const int32_t tile_y = (first->y + static_cast<int32_t>(scroll_y)) / 16;
    draw_tile_brackets(frame.pixels.data(), frame.width, frame.height, tile_x, tile_y, scroll_x, scroll_y,
                       kTileBracketColour);
    draw_mouse_arrow(frame.pixels.data(), frame.width, frame.height, first->x, first->y);
}

void draw_frame_overlays(FrameImage& frame, const OverlayState& state, const InputFrame& input,
                         kq::ProbeBackend& probe, const ProbeState& probe_state) {
    if (state.map_view) draw_pointer_overlays(frame, input, probe);
    if (state.show_hud) draw_tactical_hud(frame.pixels.data(), frame.width, frame.height, probe_state);
    if (state.input_display)
        draw_input_display(frame.pixels.data(), frame.width, frame.height, state.keys, state.frame_counter,
                           state.recording, state.playing);
}
