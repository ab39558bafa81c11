// The loop in-process on the demo cartridge (needs a display: the suite runs under Xvfb).
#include "app/game_loop.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../../demo/demo_layout.h"
#include "backend/mgba_layer.h"
#include "shell/win32_window.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
const std::string kDemo = KQ_BUILD_DIR "/demo/demo.gba";

// A working folder with config.ini, data/ and a copy of the demo; the test runs inside it.
class GameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_cwd_ = fs::current_path();
        fs::create_directory(dir_.file("data"));
        fs::copy_file(kDemo, dir_.file("demo.gba"));
        kqtest::write_file(dir_.file("config.ini"), config_text());
        fs::current_path(dir_.path());
    }
    void TearDown() override { fs::current_path(old_cwd_); }
    virtual std::string config_text() { return ""; }

    std::unique_ptr<GameLoop> start(int32_t frame_limit = 0) {
        auto loop = std::make_unique<GameLoop>("demo.gba", load_rom_image("demo.gba"), frame_limit, "", "");
        loop->set_up();
        if (!loop->window().running) ADD_FAILURE() << "no window";
        return loop;
    }
    static uint32_t read16(GameLoop& loop, uint32_t address) { return kq_mgba_read16(loop.core(), address); }

    kqtest::TempDir dir_;
    fs::path old_cwd_;
};

TEST_F(GameLoopTest, FrameLimitEndsTheRunWithSound) {
    auto loop = start(120);
    testing::internal::CaptureStdout();
    loop->run();
    loop->tear_down();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(loop->frame_counter(), 120u);
    // 120 frames of 32768 Hz sound at the console's 59.7275 Hz: about 65,835 stereo frames.
    EXPECT_NEAR(static_cast<double>(loop->audio_frames_emitted()), 120 * 32768 / 59.7275, 120 * 32768 / 59.7275 * 0.03);
    EXPECT_NE(out.find("Ran 120 frames; audio samples emitted: " + std::to_string(loop->audio_frames_emitted()) + "\n"),
              std::string::npos)
        << out;
}

TEST_F(GameLoopTest, SaveAndLoadRequestsRoundTripThroughStateFiles) {
    auto loop = start();
    for (int i = 0; i < 30; ++i) loop->pass();
    loop->window().set_pending_save("state_0.ss");
    testing::internal::CaptureStdout();
    loop->pass();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Successfully saved state to: state_0.ss\n"), std::string::npos);
    ASSERT_TRUE(fs::exists("state_0.ss"));

    kq_mgba_write16(loop->core(), kqdemo::kCursorCol, 9);
    ASSERT_EQ(read16(*loop, kqdemo::kCursorCol), 9u);
    loop->window().set_pending_load("state_0.ss");
    testing::internal::CaptureStdout();
    loop->pass();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Successfully loaded state from: state_0.ss\n"),
              std::string::npos);
    EXPECT_EQ(read16(*loop, kqdemo::kCursorCol), uint32_t(kqdemo::kStartCol));

    loop->window().set_pending_load("missing.ss");
    testing::internal::CaptureStderr();
    loop->pass();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to load state from: missing.ss\n"), std::string::npos);
    EXPECT_EQ(loop->window().take_pending_load(), "");  // taken once

    // A FIFO, device or folder fails at once instead of blocking the loop.
    ASSERT_EQ(::mkfifo("state_1.ss", 0600), 0);
    fs::create_directory("state_2.ss");
    for (const std::string path : {"state_1.ss", "state_2.ss", "/dev/zero"}) {
        loop->window().set_pending_load(path);
        testing::internal::CaptureStderr();
        loop->pass();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to load state from: " + path + "\n"),
                  std::string::npos);
    }
    EXPECT_FALSE(loop->stopped());
}

TEST_F(GameLoopTest, RomSwitchBootsTheNewRomAndTheLoopGoesOn) {
    fs::copy_file("demo.gba", "other.gba");
    auto loop = start();
    for (int i = 0; i < 40; ++i) loop->pass();
    kq_mgba_write16(loop->core(), kqdemo::kCursorCol, 9);
    const uint64_t frames = loop->frame_counter();
    loop->window().set_pending_rom("other.gba");
    testing::internal::CaptureStdout();
    loop->pass();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Switching to new ROM: other.gba\n"), std::string::npos);
    EXPECT_EQ(loop->frame_counter(), frames + 1);  // the counter goes on
    for (int i = 0; i < 40; ++i) loop->pass();
    EXPECT_FALSE(loop->stopped());
    EXPECT_EQ(read16(*loop, kqdemo::kCursorCol), uint32_t(kqdemo::kStartCol));  // a fresh boot
}

TEST_F(GameLoopTest, FastForwardRunsASilentBurst) {
    auto loop = start();
    loop->pass();
    const uint64_t frames = loop->frame_counter();
    const uint64_t audio = loop->audio_frames_emitted();
    loop->window().fast_forward_latch = true;
    loop->pass();
    const uint64_t burst = loop->frame_counter() - frames;
    EXPECT_GE(burst, 24u);
    EXPECT_LE(burst, 128u);
    EXPECT_EQ(loop->audio_frames_emitted(), audio);
    loop->window().fast_forward_latch = false;
    testing::internal::CaptureStdout();
    loop->pass();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Fast-forward: back to 1x\n"), std::string::npos);
    EXPECT_GT(loop->audio_frames_emitted(), audio);
}

class RandomizeTest : public GameLoopTest {
    std::string config_text() override {
        return "[Randomize]\napply_frame = 10\nwrite1 = " + std::to_string(0x02000300) + ":300\nwrite2 = skipped\n";
    }
};

TEST_F(RandomizeTest, WritesLandOnceAtTheirFrame) {
    auto loop = start();
    for (int i = 0; i < 9; ++i) loop->pass();
    EXPECT_EQ(kq_mgba_read8(loop->core(), 0x02000300), 0u);
    testing::internal::CaptureStdout();
    loop->pass();
    loop->pass();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(kq_mgba_read8(loop->core(), 0x02000300), 44u);
    EXPECT_NE(out.find("Randomize: applied 1 RAM write(s) at frame 10\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Randomize: applied", out.find("Randomize: applied") + 1), std::string::npos);
}

class BadRandomizeTest : public GameLoopTest {
    std::string config_text() override { return "[Randomize]\nwrite3 = 100:\n"; }
};

TEST_F(BadRandomizeTest, EndsTheRunWithAnError) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run_game_loop("demo.gba", load_rom_image("demo.gba"), 0, "", false, "", ""));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error in run_game_loop: config.ini [Randomize] write3 = \"100:\": invalid stoul argument\n"),
              std::string::npos)
        << err;
}

TEST_F(GameLoopTest, UnbootableRomEndsTheRunWithAnError) {
    kqtest::write_file("bad.gba", std::string(100, 'x'));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run_game_loop("bad.gba", RomImage{"bad.gba", {}}, 0, "", false, "", ""));
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t refused = err.find("Boot failed: the emulator could not load bad.gba\n");
    const size_t ended = err.find("Error in run_game_loop: kq_mgba_create failed for ROM: bad.gba\n");
    EXPECT_NE(refused, std::string::npos) << err;
    EXPECT_NE(ended, std::string::npos) << err;
    EXPECT_LT(refused, ended) << err;
}

}  // namespace
