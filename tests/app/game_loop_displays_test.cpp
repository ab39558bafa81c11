// The tactical displays reach the presented picture: the loop on the demo cartridge, read back
// from the window (needs a display: the suite runs under Xvfb).
#include "app/game_loop.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "../../demo/demo_layout.h"
#include "../window/window_fixture.h"
#include "core/frame_status.h"
#include "loop_fixture.h"
#include "platform/surface.h"
#include "shell/main_menu.h"
#include "shell/overlays.h"
#include "shell/side_panel.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

class LoopDisplaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 960 x 640 client, the frame stretched without smoothing, HUD and input display on.
        looptest::fill_demo_folder(dir_,
                           "[Display]\ninternal_resolution = 1\nvideo_filter = 0\nshow_hud = 1\nsidebar = 1\n"
                           "[Replay]\ninput_display = 1\n[Cheats]\nenabled = 0\ncode1 = 0x02000180:1:7\n");
        loop_ = looptest::open_demo_loop(dir_, {});
        ASSERT_TRUE(loop_->window().running);
        ASSERT_TRUE(kqwin::wait_client_size(loop_->window(), 960, 640));
    }
    void TearDown() override {
        if (loop_) loop_->tear_down();
    }
    void run_to(uint64_t frames) {
        while (loop_->frame_counter() < frames && !loop_->stopped()) loop_->pass();
    }
    // The screen pixel that shows frame pixel (fx, fy) of the picture rectangle.
    static uint32_t frame_pixel(const kqwin::Screenshot& shot, const ViewRect& picture, int fx, int fy) {
        return shot.at(picture.x + (2 * fx + 1) * picture.width / 480, picture.y + (2 * fy + 1) * picture.height / 320);
    }
    // Rows [top, bottom) of the panel strip at x 680 against the same rows of `expected`.
    static int differing_pixels(const kqwin::Screenshot& shot, const kqp::Surface& expected, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 280; ++x) n += shot.at(680 + x, y) != (expected.pixel(x, y) & 0xFFFFFF);
        return n;
    }

    kqtest::TempDir dir_;
    std::unique_ptr<GameLoop> loop_;
};

TEST_F(LoopDisplaysTest, PanelAndOverlaysReachThePresentedPicture) {
    run_to(30);
    Win32Window& w = loop_->window();
    const ViewRect picture = w.presenter().game_rect();
    ASSERT_EQ(picture, (ViewRect{0, 93, 680, 453}));
    {
        kqwin::Screenshot shot(w);
        ASSERT_TRUE(shot.valid());

        // The panel shows the pass's status: the cursor the probe read and the frame count.
        FrameStatus status;
        status.cursor_known = true;
        status.cursor_x = kqdemo::kStartCol;
        status.cursor_y = kqdemo::kStartRow;
        status.frames = loop_->frame_counter();
        auto expected = kqp::Surface::create(280, 640);
        ASSERT_NE(expected, nullptr);
        paint_sidebar_panel(*expected, status);
        EXPECT_EQ(differing_pixels(shot, *expected, 0, 102), 0) << "header, MODE, VIEW and CURSOR lines";
        EXPECT_EQ(differing_pixels(shot, *expected, 218, 238), 0) << "FRAMES line";
        EXPECT_EQ(shot.at(959, 639), kPanelBackground);

        // The HUD's cursor box and the input display, drawn into the frame before it was scaled.
        EXPECT_EQ(frame_pixel(shot, picture, 50, 2), kOverlayAccent & 0xFFFFFF);
        EXPECT_EQ(frame_pixel(shot, picture, 90, 10), kOverlayPanelFill & 0xFFFFFF);
        for (int box = 0; box < 10; ++box)
            EXPECT_EQ(frame_pixel(shot, picture, 240 - 116 + 11 * box, 8), kOverlayKeyUp & 0xFFFFFF) << box;
    }

    // Switched off, each display leaves the picture; without the panel the picture takes the
    // whole client.
    w.set_show_hud(false);
    w.set_input_display(false);
    w.set_sidebar(false);
    loop_->pass();
    EXPECT_EQ(w.presenter().game_rect(), (ViewRect{0, 0, 960, 640}));
    kqwin::Screenshot shot(w);
    ASSERT_TRUE(shot.valid());
    const ViewRect whole{0, 0, 960, 640};
    EXPECT_NE(frame_pixel(shot, whole, 50, 2), kOverlayAccent & 0xFFFFFF);
    EXPECT_NE(frame_pixel(shot, whole, 90, 10), kOverlayPanelFill & 0xFFFFFF);
    EXPECT_NE(frame_pixel(shot, whole, 240 - 116, 8), kOverlayKeyUp & 0xFFFFFF);
    EXPECT_NE(shot.at(959, 639), kPanelBackground);
}

// The replay and cheat lines of the panel follow the recording and the cheats switch.
TEST_F(LoopDisplaysTest, PanelShowsTheRecordingAndTheActiveCheats) {
    // The recording is named relative to the working folder.
    kqtest::ScopedCwd in_folder(dir_.path());
    ASSERT_TRUE(in_folder.ok());
    Win32Window& w = loop_->window();
    w.set_cheats_enabled(true);
    w.on_command(menu_id::kRecordReplay);
    run_to(20);
    ASSERT_TRUE(loop_->recording());
    {
        kqwin::Screenshot shot(w);
        ASSERT_TRUE(shot.valid());
        FrameStatus status;
        status.frames = loop_->frame_counter();
        status.recording = true;
        status.replay_frame = static_cast<uint32_t>(loop_->frame_counter());
        status.cheat_count = 1;
        auto expected = kqp::Surface::create(280, 640);
        ASSERT_NE(expected, nullptr);
        paint_sidebar_panel(*expected, status);
        EXPECT_EQ(differing_pixels(shot, *expected, 218, 330), 0) << "FRAMES, REPLAY, INPUT and CHEATS lines";
    }
    loop_->tear_down();  // the recording is saved into the folder
    loop_.reset();
}

// A Game Boy picture (160 x 144) after the demo's fills its place at the top left and leaves the
// rest of the console picture black, not the demo's last picture.
TEST_F(LoopDisplaysTest, RomSwitchToASmallerPictureShowsBlackAroundIt) {
    const std::string gb = dir_.file("small.gb");
    kqtest::write_file(gb, kqtest::make_sgb_rom());
    Win32Window& w = loop_->window();
    w.set_show_hud(false);
    w.set_input_display(false);
    w.set_sidebar(false);
    run_to(30);
    const ViewRect whole{0, 0, 960, 640};
    ASSERT_EQ(w.presenter().game_rect(), whole);
    // Frame pixels outside the top-left 160 x 144 that are not black.
    const auto lit_outside = [&](const kqwin::Screenshot& shot) {
        int n = 0;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 240; ++x) n += (x >= 160 || y >= 144) && frame_pixel(shot, whole, x, y) != 0;
        return n;
    };
    {
        kqwin::Screenshot shot(w);
        ASSERT_TRUE(shot.valid());
        ASSERT_GT(lit_outside(shot), 0) << "the demo draws there";
    }
    w.set_pending_rom(gb);
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        loop_->pass();
        kqwin::Screenshot shot(w);
        ASSERT_TRUE(shot.valid());
        EXPECT_EQ(lit_outside(shot), 0);
        EXPECT_NE(frame_pixel(shot, whole, 0, 0), 0u) << "the Game Boy picture";
        EXPECT_NE(frame_pixel(shot, whole, 159, 143), 0u) << "the Game Boy picture";
    }
}


}  // namespace
