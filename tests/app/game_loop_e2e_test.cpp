// The program playing the demo cartridge as a process: start and end lines, the performance
// report, keys from the desktop, state files and replays.
#include <filesystem>
#include <gtest/gtest.h>

#include "../../demo/demo_layout.h"
#include "backend/mgba_layer.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct DemoFolder {
    kqtest::TempDir dir;
    DemoFolder(const std::string& config = "") {
        fs::create_directory(dir.file("data"));
        fs::copy_file(KQ_BUILD_DIR "/demo/demo.gba", dir.file("demo.gba"));
        kqtest::write_file(dir.file("config.ini"), config);
    }
    kqtest::ProgramResult run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
        kqtest::ProgramRun r;
        r.args = std::move(args);
        r.working_dir = dir.path();
        r.env = std::move(env);
        r.timeout_seconds = 120;
        return kqtest::run_program(r);
    }
};

TEST(GameLoopProgram, RunsTheFrameLimitWithSound) {
    DemoFolder f;
    const auto r = f.run({"demo.gba", "--frames", "300"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("ROM: KQDEMO KQDE01 Rev 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Core audio sample rate: 32768 Hz (audio backend "), std::string::npos) << r.out;
    const auto at = r.out.find("Ran 300 frames; audio samples emitted: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const double samples = std::stod(r.out.substr(at + 39));
    EXPECT_NEAR(samples, 300 * 32768 / 59.7275, 300 * 32768 / 59.7275 * 0.02);
}

TEST(GameLoopProgram, PerformanceReportAfter120Passes) {
    DemoFolder f;
    for (const char* value : {"1", "true"}) {
        const auto r = f.run({"demo.gba", "--frames", "130"}, {{"KQ_PERF", value}});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const bool on = std::string(value) == "1";
        EXPECT_EQ(r.err.find("[perf] 120 frames | ACHIEVED ") != std::string::npos, on) << r.err;
        EXPECT_EQ(r.err.find("[perf]   pace     avg ") != std::string::npos, on) << r.err;
    }
}

TEST(GameLoopProgram, AnErrorInTheRunExitsWithOne) {
    DemoFolder f("[Randomize]\nwrite1 = :5\n");
    const auto r = f.run({"demo.gba", "--frames", "10"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("Error in run_game_loop: config.ini [Randomize] write1 = \":5\": invalid stoul argument\n"),
              std::string::npos)
        << r.err;
}

// No window means nothing was played: the run fails and says why.
TEST(GameLoopProgram, WithoutADisplayTheRunFails) {
    DemoFolder f;
    const auto r = f.run({"demo.gba", "--frames", "10"}, {{"DISPLAY", kqtest::kUnset}, {"WAYLAND_DISPLAY", kqtest::kUnset}});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("CreateWindowExA failed, error code: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Error in run_game_loop: no window could be opened"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Ran "), std::string::npos) << r.out;
}

// Keys typed into the program's window under X: the cursor moves, F5 saves and F9 loads.
TEST(GameLoopProgram, DesktopKeysMoveTheCursorAndSaveState) {
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool or xvfb-run missing";
    DemoFolder f;
    const std::string script = R"(
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw "$PROGRAM" demo.gba --frames 900 > out.txt 2> err.txt &
        pid=$!
        # Waits until the program has printed a line holding $1 (at most 60 s).
        wait_for() {
            n=0
            until grep -q "$1" out.txt; do
                n=$((n + 1)); [ "$n" -gt 1200 ] && return 1
                sleep 0.05
            done
        }
        wid=$(xdotool search --sync --name "Tarnvale" | head -n 1)
        xdotool windowfocus --sync "$wid"
        wait_for "Core audio sample rate"
        # A short tap each (a held direction repeats), and a short rest so two taps stay two.
        press() { xdotool keydown "$1"; sleep 0.15; xdotool keyup "$1"; sleep 0.15; }
        # Keys are taken in order, so once F5's request is served the moves before it were seen.
        press Right; press Right; press Down
        press F5; wait_for "Successfully saved state to" || exit 2
        press Left
        press F9; wait_for "Successfully loaded state from" || exit 3
        wait "$pid"
    )";
    // A display of its own, so that no other test's window takes the focus.
    kqtest::ProgramRun run;
    run.program = "/usr/bin/xvfb-run";
    run.args = {"-a", "/bin/sh", "-c", script};
    run.working_dir = f.dir.path();
    run.env = {{"PROGRAM", KQ_PROGRAM_PATH}};
    run.timeout_seconds = 120;
    const auto r = kqtest::run_program(run);
    const std::string out = kqtest::read_file(f.dir.file("out.txt"));
    ASSERT_EQ(r.exit_code, 0) << r.err << kqtest::read_file(f.dir.file("err.txt"));
    EXPECT_NE(out.find("Quick Save State requested: state_0.ss\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Successfully saved state to: state_0.ss\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Successfully loaded state from: state_0.ss\n"), std::string::npos) << out;

    // The cursor moves were heard: the device's output holds non-silent samples.
    const std::string audio = kqtest::read_file(f.dir.file("audio.raw"));
    ASSERT_GT(audio.size(), 4u);
    size_t loud = 0;
    for (size_t i = 0; i + 1 < audio.size(); i += 2) {
        const int16_t sample = static_cast<int16_t>(uint8_t(audio[i]) | uint8_t(audio[i + 1]) << 8);
        if (sample > 1000 || sample < -1000) ++loud;
    }
    EXPECT_GT(loud, 100u);

    // The saved state holds the moved cursor.
    std::vector<uint32_t> video(240 * 160);
    mCore* core = kq_mgba_create(f.dir.file("demo.gba").c_str(), video.data(), 240);
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(kq_mgba_load_state(core, f.dir.file("state_0.ss").c_str()));
    EXPECT_EQ(kq_mgba_read16(core, kqdemo::kCursorCol), uint32_t(kqdemo::kStartCol + 2));
    EXPECT_EQ(kq_mgba_read16(core, kqdemo::kCursorRow), uint32_t(kqdemo::kStartRow + 1));
    kq_mgba_destroy(core);
}

// Recorded from the keyboard with F6, then played with --replay while Tab is held: the game
// reached at the end of playback is the one left at the end of the recording.
TEST(GameLoopProgram, RecordedReplayPlaysBackTheSameGame) {
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool or xvfb-run missing";
    DemoFolder f;
    const std::string common = R"(
        # Waits until $2 holds a line with $1 (at most 60 s).
        wait_for() {
            n=0
            until grep -q "$1" "$2"; do
                n=$((n + 1)); [ "$n" -gt 1200 ] && return 1
                sleep 0.05
            done
        }
        press() { xdotool keydown "$1"; sleep 0.15; xdotool keyup "$1"; sleep 0.15; }
        focus() {
            wid=$(xdotool search --sync --name "Tarnvale" | head -n 1)
            xdotool windowfocus --sync "$wid" 2>/dev/null
        }
        # File > Exit.
        quit() { xdotool key alt+f; sleep 0.5; xdotool key x; }
    )";
    const std::string script = common + R"(
        "$PROGRAM" demo.gba --frames 5000 > rec.txt 2> rec_err.txt &
        pid=$!
        focus
        wait_for "Core audio sample rate" rec.txt
        press F6; wait_for "recording from power-on" rec.txt || exit 2
        sleep 0.5
        press z; press Right; press Right; press Up; press Up; press z
        press Left; press Down; press Down; press Down; press Left; press Left; press Left; press z; press x
        press F6; wait_for "Replay: saved" rec.txt || exit 3
        press F5; wait_for "Successfully saved state" rec.txt || exit 4
        mv state_0.ss recorded.ss
        quit; wait "$pid"

        replay=$(ls replay_*.kqr)
        "$PROGRAM" demo.gba --replay "$replay" --frames 5000 > play.txt 2> play_err.txt &
        pid=$!
        focus
        wait_for "Core audio sample rate" play.txt
        xdotool keydown Tab
        wait_for "playback finished" play.txt || exit 5
        xdotool keyup Tab
        press F5; wait_for "Successfully saved state" play.txt || exit 6
        quit; wait "$pid"
    )";
    kqtest::ProgramRun run;
    run.program = "/usr/bin/xvfb-run";
    run.args = {"-a", "/bin/sh", "-c", script};
    run.working_dir = f.dir.path();
    run.env = {{"PROGRAM", KQ_PROGRAM_PATH}};
    run.timeout_seconds = 120;
    const auto r = kqtest::run_program(run);
    const std::string rec = kqtest::read_file(f.dir.file("rec.txt"));
    const std::string play = kqtest::read_file(f.dir.file("play.txt"));
    ASSERT_EQ(r.exit_code, 0) << r.err << rec << play << kqtest::read_file(f.dir.file("play_err.txt"));

    // "Replay: saved N frames to replay_<time>.kqr", a file of 64 + 2N bytes.
    const std::string saved = "Replay: saved ";
    const auto at = rec.find(saved);
    ASSERT_NE(at, std::string::npos) << rec;
    const unsigned long frames = std::stoul(rec.substr(at + saved.size()));
    const auto name_at = rec.find(" frames to ", at) + 11;
    const std::string name = rec.substr(name_at, rec.find('\n', name_at) - name_at);
    EXPECT_EQ(name.rfind("replay_", 0), 0u) << name;
    EXPECT_GT(frames, 100u);
    EXPECT_EQ(fs::file_size(f.dir.file(name)), 64 + 2 * frames);
    EXPECT_NE(play.find("Replay: playing " + name + " (" + std::to_string(frames) + " frames)\n"), std::string::npos)
        << play;
    EXPECT_NE(play.find("Replay: playback finished (" + std::to_string(frames) + " frames)\n"), std::string::npos)
        << play;

    // Same cursor, same orders and units.
    std::vector<uint32_t> video(240 * 160);
    auto game = [&](const std::string& state) {
        std::vector<uint32_t> out;
        mCore* core = kq_mgba_create(f.dir.file("demo.gba").c_str(), video.data(), 240);
        if (core == nullptr || !kq_mgba_load_state(core, f.dir.file(state).c_str())) {
            ADD_FAILURE() << state;
        } else {
            for (uint32_t a = kqdemo::kCursorCol; a < kqdemo::kCursorCol + 10; ++a) out.push_back(kq_mgba_read8(core, a));
            for (uint32_t a = kqdemo::kContext; a < kqdemo::kUnits + 4 * kqdemo::kUnitCount; ++a)
                out.push_back(kq_mgba_read8(core, a));
        }
        if (core != nullptr) kq_mgba_destroy(core);
        return out;
    };
    const std::vector<uint32_t> recorded = game("recorded.ss");
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded[0], uint32_t(kqdemo::kStartCol - 2));                  // cursor column
    EXPECT_EQ(recorded[10 + (kqdemo::kOrderCount - kqdemo::kContext)], 3u);  // orders given
    EXPECT_EQ(game("state_0.ss"), recorded);
}

}  // namespace
