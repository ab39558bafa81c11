// Frames presented into the main window, read back from the display.
#include "window_fixture.h"

#include "core/frame_image.h"
#include "core/frame_status.h"
#include "platform/surface.h"
#include "shell/scalers.h"
#include "shell/side_panel.h"
#include "shell/view_layout.h"

#include <cstdlib>
#include <random>

namespace {

using kqwin::Screenshot;
using kqwin::WindowTest;

// Four quadrants: red, green / blue, white. Top bytes vary; they must not matter.
FrameImage quadrant_frame() {
    // Each quadrant is 120x80 of the 240x160 frame, split at width/2 and height/2.
    FrameImage f;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const bool right = x >= f.width / 2, bottom = y >= f.height / 2;
            uint32_t c = bottom ? (right ? 0x00FFFFFF : 0x0000FF) : (right ? 0x00FF00 : 0xFF0000);
            // Row-major index; the top byte carries x & 0xFF so any presenter that reads it as
            // colour would fail the RGB probes below.
            f.pixels[size_t(y) * size_t(f.width) + size_t(x)] = c | (uint32_t(x & 0xFF) << 24);
        }
    return f;
}

// Passes a default status so the side panel is painted, then settles so the paint has reached the
// display before a screenshot.
void present(Win32Window& w, const FrameImage& f) {
    FrameStatus status;
    w.present_frame(&f, &status);
    kqwin::settle(w);
}

// At 960x640 the layout keeps the side panel and gives the picture 680 columns; its height is
// 680*2/3 = 453 (453.33 rounded down) and its top is (640-453)/2 = 93 (93.5 rounded down), so rows
// 93 to 545 hold the frame.
TEST_F(WindowTest, FrameAppearsInThePictureRectangleBesideThePanelSpace) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    // Waiting for the real client size makes the layout below be computed for 960x640 and not for
    // an earlier size.
    ASSERT_TRUE(kqwin::wait_client_size(w, 960, 640));
    present(w, quadrant_frame());
    EXPECT_EQ(w.presenter().game_rect(), (ViewRect{0, 93, 680, 453}));
    EXPECT_TRUE(w.presenter().sidebar_visible());
    // The drawn size is the whole client, panel included, not just the picture rectangle.
    EXPECT_EQ(w.presenter().drawn_width(), 960);
    EXPECT_EQ(w.presenter().drawn_height(), 640);
    EXPECT_FALSE(w.presenter().clear_needed());

    Screenshot shot(w);
    ASSERT_TRUE(shot.valid());
    struct Probe {
        int x, y;
        uint32_t rgb;
    };
    // The picture spans 340 = 680/2 columns per half; rows 318 and 320 straddle the middle row, 93
    // + 453/2. Rows 92 and 546 fall just outside the 93..545 span. Column 680 is the panel's first
    // column.
    const Probe probes[] = {
        {0, 93, 0xFF0000},    {339, 318, 0xFF0000}, {340, 93, 0x00FF00}, {679, 318, 0x00FF00},
        {0, 545, 0x0000FF},   {339, 320, 0x0000FF}, {679, 545, 0xFFFFFF}, {340, 320, 0xFFFFFF},
        {340, 92, 0x000000},  {340, 546, 0x000000},  // bars above and below the picture
        {680, 300, 0x4A90E2}, {682, 300, 0x0D1117}, {959, 639, 0x0D1117},  // the side panel
    };
    // Streaming the coordinates names the failing probe.
    for (const Probe& p : probes) EXPECT_EQ(shot.at(p.x, p.y), p.rgb) << p.x << "," << p.y;
}

TEST_F(WindowTest, FrameWithoutStatusLeavesThePanelStripBlack) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    ASSERT_TRUE(kqwin::wait_client_size(w, 960, 640));
    const FrameImage frame = quadrant_frame();
    // A null status draws the picture but paints no panel, so the strip right of column 680 stays
    // black.
    w.present_frame(&frame, nullptr);
    kqwin::settle(w);
    Screenshot shot(w);
    ASSERT_TRUE(shot.valid());
    EXPECT_EQ(shot.at(0, 93), 0xFF0000u);
    EXPECT_EQ(shot.at(680, 300), 0x000000u);
    EXPECT_EQ(shot.at(959, 639), 0x000000u);
}

TEST_F(WindowTest, ResizeBelowPanelWidthHidesPanelAndRecentres) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    ASSERT_TRUE(kqwin::wait_client_size(w, 960, 640));
    present(w, quadrant_frame());
    // At 699 wide the panel is dropped; the picture takes the full width and a height of 699*2/3 =
    // 466, centred at (640-466)/2 = 87, so rows 87 to 552 hold the frame.
    w.set_client_size(699, 640);
    ASSERT_TRUE(kqwin::wait_client_size(w, 699, 640));
    present(w, quadrant_frame());
    EXPECT_EQ(w.presenter().game_rect(), (ViewRect{0, 87, 699, 466}));
    EXPECT_FALSE(w.presenter().sidebar_visible());
    Screenshot shot(w);
    ASSERT_TRUE(shot.valid());
    // Row 86 is the last black row above the picture and row 553 the first below it.
    EXPECT_EQ(shot.at(0, 86), 0x000000u);
    EXPECT_EQ(shot.at(0, 87), 0xFF0000u);
    EXPECT_EQ(shot.at(698, 87), 0x00FF00u);
    EXPECT_EQ(shot.at(698, 552), 0xFFFFFFu);
    EXPECT_EQ(shot.at(698, 553), 0x000000u);
}

TEST_F(WindowTest, EachVideoFilterShowsItsScaledImage) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    // Turning the panel off before the size wait lets the 960x640 client be exactly four times the
    // 240x160 frame.
    w.set_sidebar(false);  // the picture fills the 3:2 client
    ASSERT_TRUE(kqwin::wait_client_size(w, 960, 640));
    FrameImage f;
    // A fixed seed keeps the image the same on every run; the top byte 0xFF of each palette entry
    // is masked off when compared.
    std::mt19937 rng(7);
    const uint32_t palette[] = {0xFF203040, 0xFFE0C020, 0xFF10A0F0};
    for (uint32_t& p : f.pixels) p = palette[rng() % 3];

    for (int filter : {0, 1, 2}) {
        w.set_video_filter(filter);
        present(w, f);
        std::vector<uint32_t> expected = f.pixels;
        int factor = 4;  // 240 x 160 to 960 x 640
        if (filter != 0) {
            // Both 2x scalers write a 480x320 image, which the window then stretches by two.
            expected.assign(size_t(480) * 320, 0);
            (filter == 1 ? scale_bilinear_2x : scale_scale2x)(f.pixels.data(), 240, 160, expected.data());
            factor = 2;
        }
        // Width in pixels of the expected image: 240 for the unscaled frame, 480 after a 2x
        // scaler.
        const int sw = 240 * 4 / factor;
        Screenshot shot(w);
        ASSERT_TRUE(shot.valid());
        int mismatches = 0;
        // Samples start at factor/2 so each lies inside one source pixel's block, e.g. with factor
        // 4 at x = 2, 22, 42 and y = 2, 14, 26, away from block edges where rounding could differ.
        for (int y = factor / 2; y < 640; y += factor * 3)
            for (int x = factor / 2; x < 960; x += factor * 5)
                if (shot.at(x, y) != (expected[size_t(y / factor) * size_t(sw) + size_t(x / factor)] & 0xFFFFFF))
                    ++mismatches;
        EXPECT_EQ(mismatches, 0) << "filter " << filter;
    }
}

// The whole client as drawn into an off-screen image: black, the filtered frame stretched
// into the layout's picture rectangle by whole pixels, and the side panel for `status` (when
// given and the layout has room for it) at its rectangle.
std::vector<uint32_t> expected_client(const FrameImage& f, int filter, int width, int height, int mode, bool sidebar,
                                      const FrameStatus* status) {
    // Reference drawing for the tests below, built with the same layout function the window uses
    // so only the presenter's drawing is checked.
    std::vector<uint32_t> source = f.pixels;
    int sw = f.width, sh = f.height;
    if (filter != 0) {
        // A 2x scaler doubles both sides, so its output needs four times the source pixels.
        source.assign(size_t(4) * size_t(sw) * size_t(sh), 0);
        (filter == 1 ? scale_bilinear_2x : scale_scale2x)(f.pixels.data(), sw, sh, source.data());
        sw *= 2;
        sh *= 2;
    }
    const ViewLayout layout = compute_sidebar_layout(width, height, sidebar, mode);
    const ViewRect& r = layout.picture;
    auto surface = kqp::Surface::create(width, height);
    surface->fill({0, 0, width, height}, 0x000000);
    // The stretch target is given as left, top, right, bottom, right and bottom exclusive.
    surface->stretch_nearest({r.x, r.y, r.x + r.width, r.y + r.height}, source.data(), sw, sh);
    // Matches the window: no panel without a status, and none when the layout has no room.
    if (layout.sidebar_visible && status != nullptr) {
        const ViewRect& p = layout.sidebar;
        auto panel = kqp::Surface::create(p.width, p.height);
        // The panel is painted into its own surface, so its drawing starts at 0,0, then copied to
        // the sidebar rectangle's origin.
        paint_sidebar_panel(*panel, *status);
        surface->blit(p.x, p.y, p.width, p.height, *panel);
    }
    std::vector<uint32_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(surface->pixel(x, y));
    return out;
}

// Pixels of the window's client that differ from `want`, with the first one for the message.
struct Mismatch {
    // Coordinates stay -1 while no pixel differs.
    int count = 0, x = -1, y = -1;
};
Mismatch compare_client(Win32Window& w, const std::vector<uint32_t>& want, int width, int height) {
    Mismatch m;
    Screenshot shot(w);
    // A failed screenshot counts every pixel as wrong so the caller's zero check fails.
    if (!shot.valid()) return {width * height, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (shot.at(x, y) != want[size_t(y) * size_t(width) + size_t(x)] && m.count++ == 0) {
                m.x = x;
                m.y = y;
            }
    return m;
}

TEST_F(WindowTest, EveryPixelMatchesTheStretchedFrameForEachFilterAspectModeAndPanel) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    FrameImage f;
    std::mt19937 rng(11);
    // Full 32-bit values, top byte included, and no two neighbours alike, so a column or row
    // sampled one off shows up.
    for (uint32_t& p : f.pixels) p = rng();  // every pixel differs from its neighbours
    FrameStatus status;
    // Non-default values give the panel something to draw.
    status.cursor_known = true;
    status.cursor_x = 7;
    status.frames = 1234;
    struct Size {
        int w, h;
    };
    // Whole factors of the frame (4x and 2x, 3x and 1.5x), an uneven size that drops and
    // repeats pixels, and one too narrow for the panel.
    for (const Size size : {Size{960, 640}, Size{720, 480}, Size{1013, 587}, Size{699, 500}}) {
        for (bool sidebar : {false, true}) {
            w.set_sidebar(sidebar);
            for (int mode = 0; mode <= 5; ++mode) {
                w.set_aspect_mode(mode);  // which also asks for the mode's own client size
                // Set after the mode, whose own size request would otherwise replace the size
                // under test.
                w.set_client_size(size.w, size.h);
                ASSERT_TRUE(kqwin::wait_client_size(w, size.w, size.h));
                for (int filter : {0, 1, 2}) {
                    w.set_video_filter(filter);
                    w.present_frame(&f, &status);
                    kqwin::settle(w);
                    const Mismatch m = compare_client(
                        w, expected_client(f, filter, size.w, size.h, mode, sidebar, &status), size.w, size.h);
                    EXPECT_EQ(m.count, 0) << size.w << "x" << size.h << " panel " << sidebar << " mode " << mode
                                          << " filter " << filter << ", first at " << m.x << "," << m.y;
                }
            }
        }
    }
}

TEST_F(WindowTest, PanelStaysUntilTheLayoutChangesWhenFramesComeWithoutStatus) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    ASSERT_TRUE(kqwin::wait_client_size(w, 960, 640));
    // Filter 1 makes the expected picture come through the bilinear 2x scaler.
    w.set_video_filter(1);
    const FrameImage first = quadrant_frame();
    FrameImage second;
    for (uint32_t& p : second.pixels) p = 0x00404040;
    FrameStatus status;
    status.frames = 77;
    // Not settled on purpose: the status-less frame follows at once and only the end state is
    // checked.
    w.present_frame(&first, &status);
    // The panel of the frame before stays; the picture is the new frame.
    w.present_frame(&second, nullptr);
    kqwin::settle(w);
    // The expected image pairs the second frame's picture with the first frame's status.
    Mismatch m = compare_client(w, expected_client(second, 1, 960, 640, 0, true, &status), 960, 640);
    EXPECT_EQ(m.count, 0) << "kept panel, first at " << m.x << "," << m.y;

    // A new layout starts with a black strip until a frame brings a status again.
    w.set_client_size(1013, 587);
    ASSERT_TRUE(kqwin::wait_client_size(w, 1013, 587));
    // The layout changed, so this status-less frame gets a black strip instead of the earlier
    // panel.
    w.present_frame(&first, nullptr);
    kqwin::settle(w);
    m = compare_client(w, expected_client(first, 1, 1013, 587, 0, true, nullptr), 1013, 587);
    EXPECT_EQ(m.count, 0) << "after the layout change, first at " << m.x << "," << m.y;
    w.present_frame(&first, &status);
    kqwin::settle(w);
    m = compare_client(w, expected_client(first, 1, 1013, 587, 0, true, &status), 1013, 587);
    EXPECT_EQ(m.count, 0) << "panel placed again, first at " << m.x << "," << m.y;
}

TEST_F(WindowTest, RepaintsBetweenFramesShowTheLastFrame) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    ASSERT_TRUE(kqwin::wait_client_size(w, 960, 640));
    w.set_video_filter(0);
    FrameImage first = quadrant_frame(), second;
    for (uint32_t& p : second.pixels) p = 0x00404040;
    FrameStatus status;
    present(w, first);
    // The status comes with the second frame only, so the repaints below must show the second
    // frame with a panel.
    w.present_frame(&second, &status);
    kqwin::settle(w);
    const std::vector<uint32_t> want = expected_client(second, 0, 960, 640, 0, true, &status);
    // Repaints with no frame in between: exposure and an explicit request.
    for (int i = 0; i < 2; ++i) {
        // Forces a repaint with no new frame; the loop does it twice, so the first repaint must
        // not disturb the second.
        w.handle()->invalidate();
        kqwin::settle(w);
        const Mismatch m = compare_client(w, want, 960, 640);
        EXPECT_EQ(m.count, 0) << "repaint " << i << ", first at " << m.x << "," << m.y;
    }
}

TEST_F(WindowTest, PresentAndVsyncWaitOnlyWhileRunning) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    FrameImage f = quadrant_frame();
    // Not running: presenting draws nothing (drawn width stays 0) and the vsync wait returns at
    // once with false.
    w.running = false;
    w.present_frame(&f, nullptr);
    EXPECT_EQ(w.presenter().drawn_width(), 0);
    EXPECT_FALSE(w.wait_vsync());
    w.running = true;

    w.set_vsync(false);
    // With vsync off the wait reports that it did not wait.
    EXPECT_FALSE(w.wait_vsync());
    w.set_vsync(true);
    // One settled frame first, so the presenter has something on screen before the timed loop.
    present(w, f);
    int real_waits = 0;
    for (int i = 0; i < 3; ++i) {
        w.present_frame(&f, nullptr);
        // Only some of the three waits need block; the test asks for at least one.
        if (w.wait_vsync()) ++real_waits;
    }
    EXPECT_GE(real_waits, 1);  // the frame clock paces paints
}

// The image handed out for the next picture is never the one on screen: a repaint while it is
// being written still shows the last picture, at a whole factor and at any other size.
TEST_F(WindowTest, WritingTheNextPictureLeavesTheShownOneOnScreen) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    ASSERT_TRUE(kqwin::wait_client_size(w, 960, 640));
    kqp::Window& window = *w.handle();
    // The second rectangle, 700x500 at 10,20, is not a whole multiple of 240x160.
    for (const kqp::Rect& rect : {kqp::Rect{0, 0, 960, 640}, kqp::Rect{10, 20, 710, 520}}) {
        // The rectangle's right edge, 960 or 710, tells the two rounds apart in failures.
        SCOPED_TRACE(rect.right);
        const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
        // Forces a repaint and checks the centre and both corner pixels of the rectangle.
        auto shows = [&](uint32_t rgb) {
            window.invalidate();
            kqwin::settle(w);
            Screenshot shot(w);
            return shot.valid() && shot.at(cx, cy) == rgb && shot.at(rect.left, rect.top) == rgb &&
                   shot.at(rect.right - 1, rect.bottom - 1) == rgb;
        };
        // The first image handed out; filling it changes nothing on screen until show_picture.
        uint32_t* red = window.picture_image(240, 160);
        ASSERT_NE(red, nullptr);
        std::fill_n(red, 240 * 160, 0xFF0000u);
        window.show_picture(rect);
        EXPECT_TRUE(shows(0xFF0000));

        uint32_t* blue = window.picture_image(240, 160);
        ASSERT_NE(blue, nullptr);
        EXPECT_NE(blue, red);
        std::fill_n(blue, 240 * 160, 0x0000FFu);
        // Writing the second image must not reach the screen before it is shown.
        EXPECT_TRUE(shows(0xFF0000)) << "the picture being written is not on screen";
        window.show_picture(rect);
        EXPECT_TRUE(shows(0x0000FF));
        window.show_picture(rect);
        // Showing again with no new image keeps the last shown one.
        EXPECT_TRUE(shows(0x0000FF)) << "shown again without a new picture";

        uint32_t* third = window.picture_image(240, 160);
        // The images alternate, so the third request gets back the first one, which is no longer
        // on screen.
        EXPECT_EQ(third, red) << "the two images are handed out in turn";
        std::fill_n(third, 240 * 160, 0x00FF00u);
        EXPECT_TRUE(shows(0x0000FF));
        window.show_picture(rect);
        EXPECT_TRUE(shows(0x00FF00));
    }
}

TEST(WindowWithoutDisplay, ReportsFailureAndStaysStopped) {
    // The threadsafe style runs the block in a fresh child process, so unsetting the display
    // variables there leaves the parent's display alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The window must fail to open, print this message to standard error and then act as stopped:
    // no handle, no vsync, zero refresh rate, no drawing, and a save path that stays state_0.ss
    // after the command.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            Win32Window w(960, 640, "Tarnvale (Native Recomp)", SettingsStore("/nonexistent/config.ini"));
            FrameImage f;
            w.present_frame(&f, nullptr);
            w.set_aspect_mode(2);
            w.on_command(1003);
            const bool ok = !w.running && !w.handle() && !w.wait_vsync() && w.monitor_refresh_rate() == 0 &&
                            w.requests().save() == "state_0.ss" && w.presenter().drawn_width() == 0;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "CreateWindowExA failed, error code: [0-9]+\n");
}

}  // namespace
