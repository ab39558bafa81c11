// The loop in-process on the demo cartridge (needs a display: the suite runs under Xvfb).
#include "app/game_loop.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "../../demo/demo_layout.h"
#include "backend/mgba_layer.h"
#include "core/console.h"
#include "core/ini_file.h"
#include "loop_fixture.h"
#include "shell/win32_window.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// A working folder with config.ini, data/ and a copy of the demo.
class GameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        looptest::fill_demo_folder(dir_, config_text());
    }
    virtual std::string config_text() { return ""; }
    SettingsStore store() const { return SettingsStore(dir_.file("config.ini")); }

    std::unique_ptr<GameLoop> start(int32_t frame_limit = 0) {
        LoopOptions options;
        options.frame_limit = frame_limit;
        return looptest::open_demo_loop(dir_, std::move(options));
    }
    static uint32_t read16(GameLoop& loop, uint32_t address) { return kq_mgba_read16(loop.core(), address); }

    kqtest::TempDir dir_;
    const std::string demo_ = dir_.file("demo.gba");
};

// run() returns by itself once the frame limit is reached, so the counter must land on exactly 120
// and the printed summary must quote the same audio count the loop reports.
TEST_F(GameLoopTest, FrameLimitEndsTheRunWithSound) {
    auto loop = start(120);
    testing::internal::CaptureStdout();
    loop->run();
    loop->tear_down();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(loop->frame_counter(), 120u);
    // 120 frames of 32768 Hz sound at the console's 59.7275 Hz: about 65,835 stereo frames.
    EXPECT_NEAR(static_cast<double>(loop->audio_frames_emitted()), 120 * 32768 / 59.7275, 120 * 32768 / 59.7275 * 0.03);
    // The 3% tolerance allows about 1,975 stereo frames either way around the expected 65,835.
    EXPECT_NE(out.find("Ran 120 frames; audio samples emitted: " + std::to_string(loop->audio_frames_emitted()) + "\n"),
              std::string::npos)
        << out;
}

// Thirty passes first let the game run for a while before its state is saved.
TEST_F(GameLoopTest, SaveAndLoadRequestsRoundTripThroughStateFiles) {
    auto loop = start();
    for (int i = 0; i < 30; ++i) loop->pass();
    const std::string state = dir_.file("state_0.ss");
    // A pending request is consumed by the next pass, so stdout is captured around just that one
    // pass.
    loop->window().set_pending_save(state);
    testing::internal::CaptureStdout();
    loop->pass();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Successfully saved state to: " + state + "\n"),
              std::string::npos);
    ASSERT_TRUE(fs::exists(state));

    // The cursor is moved to column 9 after the save, so finding kStartCol after the load shows
    // that the state really came from the file.
    kq_mgba_write16(loop->core(), kqdemo::kCursorCol, 9);
    ASSERT_EQ(read16(*loop, kqdemo::kCursorCol), 9u);
    loop->window().set_pending_load(state);
    testing::internal::CaptureStdout();
    loop->pass();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Successfully loaded state from: " + state + "\n"),
              std::string::npos);
    EXPECT_EQ(read16(*loop, kqdemo::kCursorCol), uint32_t(kqdemo::kStartCol));

    const std::string missing = dir_.file("missing.ss");
    loop->window().set_pending_load(missing);
    testing::internal::CaptureStderr();
    loop->pass();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to load state from: " + missing + "\n"),
              std::string::npos);
    // The failed request was already consumed by its pass, so nothing is left pending.
    EXPECT_EQ(loop->window().take_pending_load(), "");  // taken once

    // A FIFO, device or folder fails at once instead of blocking the loop.
    ASSERT_EQ(::mkfifo(dir_.file("state_1.ss").c_str(), 0600), 0);
    fs::create_directory(dir_.file("state_2.ss"));
    // A FIFO, a folder and a character device are each requested in turn, and each must log a
    // failure and leave the loop running.
    for (const std::string& path : {dir_.file("state_1.ss"), dir_.file("state_2.ss"), std::string("/dev/zero")}) {
        loop->window().set_pending_load(path);
        testing::internal::CaptureStderr();
        loop->pass();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to load state from: " + path + "\n"),
                  std::string::npos);
    }
    EXPECT_FALSE(loop->stopped());
}

// The copy gives the switch a different path while keeping a ROM known to boot.
TEST_F(GameLoopTest, RomSwitchBootsTheNewRomAndTheLoopGoesOn) {
    const std::string other = dir_.file("other.gba");
    fs::copy_file(demo_, other);
    auto loop = start();
    for (int i = 0; i < 40; ++i) loop->pass();
    // Column 9 is a value a fresh boot resets, so kStartCol after the switch proves that the new
    // ROM started from scratch.
    kq_mgba_write16(loop->core(), kqdemo::kCursorCol, 9);
    const uint64_t frames = loop->frame_counter();
    loop->window().set_pending_rom(other);
    testing::internal::CaptureStdout();
    loop->pass();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Switching to new ROM: " + other + "\n"), std::string::npos);
    EXPECT_EQ(loop->frame_counter(), frames + 1);  // the counter goes on
    for (int i = 0; i < 40; ++i) loop->pass();
    EXPECT_FALSE(loop->stopped());
    EXPECT_EQ(read16(*loop, kqdemo::kCursorCol), uint32_t(kqdemo::kStartCol));  // a fresh boot
    IniFile ini;
    ASSERT_TRUE(ini.load(dir_.file("config.ini")));
    EXPECT_EQ(ini.get("Paths", "rom_path", ""), other);  // remembered once it booted
}

// A ROM that does not boot leaves the running game, its play and config.ini as they were.
TEST_F(GameLoopTest, RomSwitchThatFailsKeepsPlaying) {
    // config.ini names the demo, so the last check can require the file to be unchanged byte for
    // byte.
    const std::string config = "[Paths]\nrom_path = " + demo_ + "\n";
    kqtest::write_file(dir_.file("config.ini"), config);
    std::string noise(4096, '\0');
    // The fixed seed 11 produces the same 4096 noise bytes on every run.
    std::mt19937 rng(11);
    for (char& c : noise) c = static_cast<char>(rng());
    const std::string bad = dir_.file("noise.gba");
    kqtest::write_file(bad, noise);

    auto loop = start();
    for (int i = 0; i < 40; ++i) loop->pass();
    kq_mgba_write16(loop->core(), kqdemo::kCursorCol, 9);
    // Two kinds of failure are covered: content that does not boot, and a file that does not
    // exist.
    for (const std::string& path : {bad, dir_.file("missing.gba")}) {
        SCOPED_TRACE(path);
        const uint64_t frames = loop->frame_counter();
        loop->window().set_pending_rom(path);
        kq::ConsoleCapture console;
        loop->pass();
        const std::string err = console.err();
        const auto line = err.find("Switching failed: ");
        ASSERT_NE(line, std::string::npos) << err;
        EXPECT_NE(err.find("; continuing with " + demo_ + "\n", line), std::string::npos) << err;
        EXPECT_FALSE(loop->stopped());
        // The failed switch still counts as one frame of the game that keeps running.
        EXPECT_EQ(loop->frame_counter(), frames + 1);
        EXPECT_EQ(read16(*loop, kqdemo::kCursorCol), 9u);  // the same game goes on
    }
    const std::string state = dir_.file("state_0.ss");
    loop->window().set_pending_save(state);
    loop->pass();
    EXPECT_TRUE(fs::exists(state));
    // The running game still saves, and a failed switch never writes rom_path.
    EXPECT_EQ(kqtest::read_file(dir_.file("config.ini")), config);
}

// The patch item's reboot stores the patch only once the ROM has booted with it; a patched ROM
// that does not boot or cannot be written is named and the ROM boots unpatched, and one that does
// not boot does so at every later start.
TEST_F(GameLoopTest, PatchedRebootKeepsOnlyAPatchThatBooted) {
    // TMPDIR is pointed at a scratch folder because the patched ROM is written under it; the old
    // value is saved so it can be restored at the end.
    kqtest::TempDir tmp;
    const char* old_tmpdir = std::getenv("TMPDIR");
    const std::string saved_tmpdir = old_tmpdir != nullptr ? old_tmpdir : "";
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    const std::string good = dir_.file("title.ips");
    kqtest::write_file(good, std::string("PATCH\0\0\xA0\0\x01QEOF", 14));
    const std::string zero = dir_.file("zero.ips");
    kqtest::write_file(zero, std::string("PATCH\0\0\0\0\0\0\xC0\0EOF", 16));
    const std::string other = dir_.file("other.ips");
    kqtest::write_file(other, std::string("PATCH\0\0\xA0\0\x01REOF", 14));
    const std::string no_tmp = dir_.file("no-such-folder");
    kqtest::write_file(dir_.file("config.ini"), "[Paths]\nrom_path = " + demo_ + "\n");
    // This is the cartridge address of ROM offset 0xA0, with ROM mapped at 0x08000000, so reading
    // it shows whether the running ROM is patched.
    constexpr uint32_t kTitle = 0x080000A0;
    // The unpatched byte at offset 0xA0, which the failing cases expect to see after their reboot.
    const uint32_t title = static_cast<uint8_t>(kqtest::read_file(demo_)[0xA0]);

    // Each case gives a patch, the TMPDIR to use, the title byte expected after the reboot, the
    // ips_path expected in config.ini, and a stderr line that must appear (empty means none is
    // checked).
    const struct {
        std::string patch;
        std::string tmpdir;
        uint32_t title;
        std::string stored;
        std::string err;
    } cases[] = {
        {good, tmp.path(), 'Q', good, ""},
        {zero, tmp.path(), title, good,
         "IPS patch rejected: the patched ROM did not boot: " + zero + " (booting unpatched)\n"},
        {other, no_tmp, title, good,
         "IPS patch could not be written: no usable temporary folder (TMPDIR=" + no_tmp +
             "): No such file or directory (booting unpatched)\n"},
    };
    // One loop serves all the cases in order, so after the first case stores `good`, each failing
    // case must leave that stored patch alone.
    auto loop = start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patch);
        ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
        for (int i = 0; i < 40; ++i) loop->pass();
        kq_mgba_write16(loop->core(), kqdemo::kCursorCol, 9);
        // This asks for a reboot of the same ROM with the case's patch; the cursor set to 9 just
        // before shows whether the reboot happened.
        loop->window().set_pending_rom(demo_, c.patch);
        kq::ConsoleCapture console;
        // Ten passes give the reboot time to complete before anything is checked.
        for (int i = 0; i < 10; ++i) loop->pass();
        const std::string err = console.err();
        EXPECT_EQ(err.find("Switching failed"), std::string::npos) << err;
        EXPECT_TRUE(c.err.empty() || err.find(c.err) != std::string::npos) << err;
        EXPECT_FALSE(loop->stopped());
        EXPECT_EQ(read16(*loop, kqdemo::kCursorCol), uint32_t(kqdemo::kStartCol));  // rebooted
        EXPECT_EQ(kq_mgba_read8(loop->core(), kTitle), c.title);
        IniFile ini;
        ASSERT_TRUE(ini.load(dir_.file("config.ini")));
        EXPECT_EQ(ini.get("Patches", "ips_path", ""), c.stored);
    }
    loop.reset();

    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    // A fresh start with only the failing patch stored must name it again and boot the ROM
    // unpatched.
    kqtest::write_file(dir_.file("config.ini"), "[Patches]\nips_path = " + zero + "\n");
    {
        kq::ConsoleCapture console;
        loop = start();
        for (int i = 0; i < 10; ++i) loop->pass();
        EXPECT_NE(console.err().find("the patched ROM did not boot: " + zero), std::string::npos) << console.err();
    }
    EXPECT_FALSE(loop->stopped());
    EXPECT_EQ(kq_mgba_read8(loop->core(), kTitle), title);
    loop.reset();
    // TMPDIR is put back as it was, or removed if it had been unset.
    if (old_tmpdir != nullptr) ::setenv("TMPDIR", saved_tmpdir.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

// Without a window the run cannot be played.
TEST_F(GameLoopTest, NoWindowEndsTheRunAsAFailure) {
    // The threadsafe style runs the statement in a newly started copy of the test binary, so
    // unsetting the display variables affects only that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 3 marks a run that returned false, and the matcher also requires the message on
    // stderr.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            const bool ok = run_game_loop(demo_, load_rom_image(demo_), 10, "", false, "", "", store());
            std::exit(ok ? 0 : 3);
        },
        testing::ExitedWithCode(3), "Error in run_game_loop: no window could be opened");
}

// One normal pass runs first, so the burst is measured against a loop that is already running.
TEST_F(GameLoopTest, FastForwardRunsASilentBurst) {
    auto loop = start();
    loop->pass();
    const uint64_t frames = loop->frame_counter();
    const uint64_t audio = loop->audio_frames_emitted();
    loop->window().fast_forward_latch = true;
    loop->pass();
    const uint64_t burst = loop->frame_counter() - frames;
    // With the latch held, a single pass runs somewhere between 24 and 128 frames and emits no
    // sound.
    EXPECT_GE(burst, 24u);
    EXPECT_LE(burst, 128u);
    EXPECT_EQ(loop->audio_frames_emitted(), audio);
    // Releasing the latch returns to normal speed on the next pass, and audio starts again.
    loop->window().fast_forward_latch = false;
    testing::internal::CaptureStdout();
    loop->pass();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Fast-forward: back to 1x\n"), std::string::npos);
    EXPECT_GT(loop->audio_frames_emitted(), audio);
}

// This applies one write at frame 10, of value 300 to the address 0x02000300 (written as a decimal
// number); write2 has no colon and is skipped.
class RandomizeTest : public GameLoopTest {
    std::string config_text() override {
        return "[Randomize]\napply_frame = 10\nwrite1 = " + std::to_string(0x02000300) + ":300\nwrite2 = skipped\n";
    }
};

TEST_F(RandomizeTest, WritesLandOnceAtTheirFrame) {
    auto loop = start();
    // After nine passes the write has not landed yet; the tenth pass reaches frame 10.
    for (int i = 0; i < 9; ++i) loop->pass();
    EXPECT_EQ(kq_mgba_read8(loop->core(), 0x02000300), 0u);
    testing::internal::CaptureStdout();
    loop->pass();
    loop->pass();
    const std::string out = testing::internal::GetCapturedStdout();
    // The value 300 stored as a byte reads back as 44 (300 − 256).
    EXPECT_EQ(kq_mgba_read8(loop->core(), 0x02000300), 44u);
    EXPECT_NE(out.find("Randomize: applied 1 RAM write(s) at frame 10\n"), std::string::npos) << out;
    // A search that starts past the first message finds no second one, so the pass after frame 10
    // did not apply the writes again.
    EXPECT_EQ(out.find("Randomize: applied", out.find("Randomize: applied") + 1), std::string::npos);
}

class BadRandomizeTest : public GameLoopTest {
    // The empty value after the colon makes this entry an error, where an entry with no colon at
    // all would be skipped.
    std::string config_text() override { return "[Randomize]\nwrite3 = 100:\n"; }
};

TEST_F(BadRandomizeTest, EndsTheRunWithAnError) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run_game_loop(demo_, load_rom_image(demo_), 0, "", false, "", "", store()));
    const std::string err = testing::internal::GetCapturedStderr();
    // The parse error reaches run_game_loop, which prints it with the config key and its text,
    // then returns false.
    EXPECT_NE(err.find("Error in run_game_loop: config.ini [Randomize] write3 = \"100:\": invalid stoul argument\n"),
              std::string::npos)
        << err;
}

TEST_F(GameLoopTest, UnbootableRomEndsTheRunWithAnError) {
    const std::string bad = dir_.file("bad.gba");
    kqtest::write_file(bad, std::string(100, 'x'));
    testing::internal::CaptureStderr();
    // The image is given with no contents, and the emulator refuses it.
    EXPECT_FALSE(run_game_loop(bad, RomImage{bad, {}}, 0, "", false, "", "", store()));
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t refused = err.find("Boot failed: the emulator could not load " + bad + "\n");
    const size_t ended = err.find("Error in run_game_loop: kq_mgba_create failed for ROM: " + bad + "\n");
    EXPECT_NE(refused, std::string::npos) << err;
    EXPECT_NE(ended, std::string::npos) << err;
    // The boot failure is reported first, and the line that ends the run follows it.
    EXPECT_LT(refused, ended) << err;
}

}  // namespace
