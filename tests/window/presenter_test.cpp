// Frames presented into the main window, read back from the display.
#include "window_fixture.h"

#include "core/frame_image.h"
#include "core/frame_status.h"
#include "shell/scalers.h"

#include <cstdlib>
#include <random>

namespace {

using kqwin::Screenshot;
using kqwin::WindowTest;

// Four quadrants: red, green / blue, white. Top bytes vary; they must not matter.
FrameImage quadrant_frame() {
    FrameImage f;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const bool right = x >= f.width / 2, bottom = y >= f.height / 2;
            uint32_t c = bottom ? (right ? 0x00FFFFFF : 0x0000FF) : (right ? 0x00FF00 : 0xFF0000);
            f.pixels[size_t(y) * size_t(f.width) + size_t(x)] = c | (uint32_t(x & 0xFF) << 24);
        }
    return f;
}

void present(Win32Window& w, const FrameImage& f) {
    FrameStatus status;
    w.present_frame(&f, &status);
    kqwin::settle(w);
}

TEST_F(WindowTest, FrameAppearsInThePictureRectangleBesideThePanelSpace) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    ASSERT_TRUE(kqwin::wait_client_size(w, 960, 640));
    present(w, quadrant_frame());
    EXPECT_EQ(w.presenter().game_rect(), (ViewRect{0, 93, 680, 453}));
    EXPECT_TRUE(w.presenter().sidebar_visible());
    EXPECT_EQ(w.presenter().back_width(), 960);
    EXPECT_EQ(w.presenter().back_height(), 640);
    EXPECT_FALSE(w.presenter().clear_needed());

    Screenshot shot(w);
    ASSERT_TRUE(shot.valid());
    struct Probe {
        int x, y;
        uint32_t rgb;
    };
    const Probe probes[] = {
        {0, 93, 0xFF0000},    {339, 318, 0xFF0000}, {340, 93, 0x00FF00}, {679, 318, 0x00FF00},
        {0, 545, 0x0000FF},   {339, 320, 0x0000FF}, {679, 545, 0xFFFFFF}, {340, 320, 0xFFFFFF},
        {340, 92, 0x000000},  {340, 546, 0x000000},  // bars above and below the picture
        {680, 300, 0x4A90E2}, {682, 300, 0x0D1117}, {959, 639, 0x0D1117},  // the side panel
    };
    for (const Probe& p : probes) EXPECT_EQ(shot.at(p.x, p.y), p.rgb) << p.x << "," << p.y;
}

TEST_F(WindowTest, FrameWithoutStatusLeavesThePanelStripBlack) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    ASSERT_TRUE(kqwin::wait_client_size(w, 960, 640));
    const FrameImage frame = quadrant_frame();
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
    w.set_client_size(699, 640);
    ASSERT_TRUE(kqwin::wait_client_size(w, 699, 640));
    present(w, quadrant_frame());
    EXPECT_EQ(w.presenter().game_rect(), (ViewRect{0, 87, 699, 466}));
    EXPECT_FALSE(w.presenter().sidebar_visible());
    Screenshot shot(w);
    ASSERT_TRUE(shot.valid());
    EXPECT_EQ(shot.at(0, 86), 0x000000u);
    EXPECT_EQ(shot.at(0, 87), 0xFF0000u);
    EXPECT_EQ(shot.at(698, 87), 0x00FF00u);
    EXPECT_EQ(shot.at(698, 552), 0xFFFFFFu);
    EXPECT_EQ(shot.at(698, 553), 0x000000u);
}

TEST_F(WindowTest, EachVideoFilterShowsItsScaledImage) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    w.set_sidebar(false);  // the picture fills the 3:2 client
    ASSERT_TRUE(kqwin::wait_client_size(w, 960, 640));
    FrameImage f;
    std::mt19937 rng(7);
    const uint32_t palette[] = {0xFF203040, 0xFFE0C020, 0xFF10A0F0};
    for (uint32_t& p : f.pixels) p = palette[rng() % 3];

    for (int filter : {0, 1, 2}) {
        w.set_video_filter(filter);
        present(w, f);
        std::vector<uint32_t> expected = f.pixels;
        int factor = 4;  // 240 x 160 to 960 x 640
        if (filter != 0) {
            expected.assign(size_t(480) * 320, 0);
            (filter == 1 ? scale_bilinear_2x : scale_scale2x)(f.pixels.data(), 240, 160, expected.data());
            factor = 2;
        }
        const int sw = 240 * 4 / factor;
        Screenshot shot(w);
        ASSERT_TRUE(shot.valid());
        int mismatches = 0;
        for (int y = factor / 2; y < 640; y += factor * 3)
            for (int x = factor / 2; x < 960; x += factor * 5)
                if (shot.at(x, y) != (expected[size_t(y / factor) * size_t(sw) + size_t(x / factor)] & 0xFFFFFF))
                    ++mismatches;
        EXPECT_EQ(mismatches, 0) << "filter " << filter;
    }
}

TEST_F(WindowTest, PresentAndVsyncWaitOnlyWhileRunning) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    FrameImage f = quadrant_frame();
    w.running = false;
    w.present_frame(&f, nullptr);
    EXPECT_EQ(w.presenter().back_width(), 0);
    EXPECT_FALSE(w.wait_vsync());
    w.running = true;

    w.set_vsync(false);
    EXPECT_FALSE(w.wait_vsync());
    w.set_vsync(true);
    present(w, f);
    int real_waits = 0;
    for (int i = 0; i < 3; ++i) {
        w.present_frame(&f, nullptr);
        if (w.wait_vsync()) ++real_waits;
    }
    EXPECT_GE(real_waits, 1);  // the frame clock paces paints
}

TEST(WindowWithoutDisplay, ReportsFailureAndStaysStopped) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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
                            w.requests().save() == "state_0.ss" && w.presenter().back_width() == 0;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "CreateWindowExA failed, error code: [0-9]+\n");
}

}  // namespace
