// The overlays of a pass: which sample the pointer overlays follow, where the tile under it
// lies on the scrolled map, and which overlays each flag switches on.
#include "app/frame_overlays.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/frame_image.h"
#include "core/gba_memory.h"
#include "core/hud_probe.h"
#include "core/input_frame.h"
#include "fake_probe.h"
#include "shell/overlays.h"

namespace {

constexpr uint32_t kBlank = 0x12345678;  // no overlay writes it

FrameImage blank_frame() {
    FrameImage f;
    f.pixels.assign(f.pixels.size(), kBlank);
    return f;
}

MouseSample sample(bool inside, int32_t x, int32_t y) {
    MouseSample s;
    s.present = 1;
    s.inside = inside ? 1 : 0;
    s.x = inside ? x : 0;
    s.y = inside ? y : 0;
    return s;
}

// What the brackets around (tile_x, tile_y) and the arrow at (x, y) give on a blank frame.
FrameImage expected_pointer(int32_t tile_x, int32_t tile_y, uint32_t sx, uint32_t sy, int32_t x, int32_t y) {
    FrameImage f = blank_frame();
    draw_tile_brackets(f.pixels.data(), f.width, f.height, tile_x, tile_y, sx, sy, kTileBracketColour);
    draw_mouse_arrow(f.pixels.data(), f.width, f.height, x, y);
    return f;
}

TEST(PointerOverlays, FollowTheFirstPresentSampleOnTheScrolledMap) {
    kqtest::FakeProbe probe;
    probe.io[kRegBg2hofs] = 8;
    probe.io[kRegBg2vofs] = 20;

    struct Case {
        const char* what;
        std::vector<MouseSample> samples;  // held by the input, in order
        uint64_t count;                    // the input's sample count
        bool drawn;
        int32_t x, y;                      // the pointer the overlays follow
    };
    MouseSample absent;  // not written by the poll
    absent.inside = 1;
    absent.x = 10;
    absent.y = 10;
    const Case cases[] = {
        {"one sample inside", {sample(true, 100, 50)}, 1, true, 100, 50},
        {"an unwritten entry is passed over", {absent, sample(true, 30, 140)}, 2, true, 30, 140},
        {"later samples do not count", {sample(true, 100, 50), sample(true, 5, 5)}, 2, true, 100, 50},
        {"first present sample outside: nothing, even with a later one inside",
         {sample(false, 0, 0), sample(true, 100, 50)}, 2, false, 0, 0},
        {"no sample held", {sample(true, 100, 50)}, 0, false, 0, 0},
        {"a count above the array is bounded", {sample(false, 0, 0)}, 99, false, 0, 0},
    };
    for (const Case& c : cases) {
        InputFrame input;
        for (size_t i = 0; i < c.samples.size(); ++i) input.samples[i] = c.samples[i];
        input.sample_count = c.count;
        FrameImage frame = blank_frame();
        draw_pointer_overlays(frame, input, probe);
        if (!c.drawn) {
            EXPECT_EQ(frame.pixels, blank_frame().pixels) << c.what;
            continue;
        }
        const int32_t tile_x = (c.x + 8) / 16, tile_y = (c.y + 20) / 16;
        EXPECT_EQ(frame.pixels, expected_pointer(tile_x, tile_y, 8, 20, c.x, c.y).pixels) << c.what;
    }
}

TEST(PointerOverlays, BracketsFrameTheTileUnderThePointerOnScreen) {
    kqtest::FakeProbe probe;
    probe.io[kRegBg2hofs] = 0x1F0;  // 496: the map scrolled 31 tiles to the left
    probe.io[kRegBg2vofs] = 7;
    InputFrame input;
    input.samples[0] = sample(true, 239, 159);
    input.sample_count = 1;
    FrameImage frame = blank_frame();
    draw_pointer_overlays(frame, input, probe);
    // Tile (735 / 16, 166 / 16) = (45, 10) starts on screen at (45 * 16 - 496, 10 * 16 - 7) = (224, 153).
    const auto at = [&](int x, int y) { return frame.pixels[size_t(y) * 240 + size_t(x)]; };
    EXPECT_EQ(at(224, 153), kTileBracketColour);
    EXPECT_EQ(at(227, 153), kTileBracketColour);
    EXPECT_EQ(at(228, 153), kBlank);
    EXPECT_EQ(at(224, 156), kTileBracketColour);
    EXPECT_EQ(at(239, 153), kTileBracketColour);  // the right arm, the arrow's tip is below it
    EXPECT_EQ(at(239, 159), kArrowOutline);       // the arrow's tip, clipped to its first column
}

TEST(FrameOverlays, EachFlagSwitchesItsOverlay) {
    kqtest::FakeProbe probe;
    InputFrame input;
    input.samples[0] = sample(true, 60, 60);
    input.sample_count = 1;
    ProbeState probe_state;
    probe_state.cursor_found = true;
    probe_state.cursor_x = 5;
    probe_state.cursor_y = 7;

    OverlayState off;
    off.keys = 0x0041;
    off.frame_counter = 12345;
    off.recording = true;
    FrameImage frame = blank_frame();
    draw_frame_overlays(frame, off, input, probe, probe_state);
    EXPECT_EQ(frame.pixels, blank_frame().pixels);

    OverlayState on = off;
    on.map_view = on.show_hud = on.input_display = true;
    draw_frame_overlays(frame, on, input, probe, probe_state);
    // In order: pointer, HUD, input display (each over the ones before).
    FrameImage expected = expected_pointer(3, 3, 0, 0, 60, 60);
    draw_tactical_hud(expected.pixels.data(), 240, 160, probe_state);
    draw_input_display(expected.pixels.data(), 240, 160, 0x0041, 12345, true, false);
    EXPECT_EQ(frame.pixels, expected.pixels);

    // Playing, not recording: the input display says so.
    OverlayState playing = on;
    playing.map_view = playing.show_hud = false;
    playing.recording = false;
    playing.playing = true;
    FrameImage shown = blank_frame();
    draw_frame_overlays(shown, playing, input, probe, probe_state);
    FrameImage play = blank_frame();
    draw_input_display(play.pixels.data(), 240, 160, 0x0041, 12345, false, true);
    EXPECT_EQ(shown.pixels, play.pixels);
}

}  // namespace
