// The program playing the demo cartridge as a process: start and end lines, the performance
// report, keys from the desktop, state files and replays.
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

#include "../../demo/demo_layout.h"
#include "backend/mgba_layer.h"
#include "core/ini_file.h"
#include "desktop_run.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

using looptest::DemoFolder;
using looptest::have_desktop_tools;
using looptest::kDesktopShell;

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

// A ROM named on the command line is remembered only once it has booted: a file the emulator
// cannot load leaves the remembered ROM, which the next start without a ROM plays.
TEST(GameLoopProgram, OnlyARomThatBootsIsRemembered) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exit_code;
        const char* remembered;
    };
    const Case cases[] = {
        {"random bytes", {"noise.gba", "--frames", "60"}, 1, "demo.gba"},
        {"no window", {"other.gba", "--frames", "60"}, 1, "demo.gba"},
        {"a ROM that boots", {"other.gba", "--frames", "60"}, 0, "other.gba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoFolder f("[Paths]\nrom_path = demo.gba\n");
        std::string noise(4096, '\0');
        uint32_t seed = 12345;
        for (char& byte : noise) byte = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
        kqtest::write_file(f.dir.file("noise.gba"), noise);
        fs::copy_file(f.dir.file("demo.gba"), f.dir.file("other.gba"));
        std::map<std::string, std::string> env;
        if (std::string(c.name) == "no window") env = {{"DISPLAY", kqtest::kUnset}, {"WAYLAND_DISPLAY", kqtest::kUnset}};
        const auto r = f.run(c.args, env);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        IniFile ini;
        ini.load(f.dir.file("config.ini"));
        EXPECT_EQ(ini.get("Paths", "rom_path", "<none>"), c.remembered);

        const auto next = f.run({"--frames", "60"}, {{"KQ_NATIVE_NO_PAUSE", "1"}});
        EXPECT_EQ(next.exit_code, 0) << next.err;
        EXPECT_NE(next.out.find("Ran 60 frames"), std::string::npos) << next.out;
    }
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

// A patch given with --ips and no usable temporary folder: the patch is reported as not written,
// the ROM boots unpatched and the run ends as asked; nothing is remembered as the patch.
TEST(GameLoopProgram, PatchWithoutAUsableTemporaryFolderBootsUnpatched) {
    kqtest::TempDir tmp;
    const std::string missing = tmp.file("missing");
    const std::string file = tmp.file("a-file");
    kqtest::write_file(file, std::string("x"));
    const std::string usable = tmp.file("usable");
    fs::create_directory(usable);
    const std::string reason = "IPS patch could not be written: no usable temporary folder ";
    struct Case {
        const char* what;
        std::string tmpdir;
        std::string line;  // in the error output; empty: the patch applies
    };
    const Case cases[] = {
        {"missing folder", missing, reason + "(TMPDIR=" + missing + "): No such file or directory (booting unpatched)\n"},
        {"a file", file, reason + "(TMPDIR=" + file + "): Not a directory (booting unpatched)\n"},
        {"empty", "", reason + "(TMPDIR is empty): No such file or directory (booting unpatched)\n"},
        {"usable folder", usable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DemoFolder f;
        kqtest::write_file(f.dir.file("p.ips"), std::string("PATCH\0\0\xA0\0\x01QEOF", 14));
        const auto r = f.run({"demo.gba", "--ips", "p.ips", "--frames", "60"}, {{"TMPDIR", c.tmpdir}});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("Ran 60 frames"), std::string::npos) << r.out;
        if (c.line.empty()) {
            EXPECT_NE(r.out.find("IPS patch applied: p.ips (patched sha1 "), std::string::npos) << r.out;
            EXPECT_EQ(r.err.find("IPS patch"), std::string::npos) << r.err;
            EXPECT_FALSE(fs::is_empty(usable + "/kestrune-" + std::to_string(::geteuid())));
        } else {
            EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
            EXPECT_EQ(r.out.find("IPS patch applied"), std::string::npos) << r.out;
        }
        IniFile ini;
        ASSERT_TRUE(ini.load(f.dir.file("config.ini")));
        EXPECT_EQ(ini.get("Patches", "ips_path", "<none>"), "<none>");
        EXPECT_EQ(ini.get("Paths", "rom_path", "<none>"), "demo.gba");
    }
}

// Keys typed into the program's window under X: the cursor moves, F5 saves and F9 loads.
TEST(GameLoopProgram, DesktopKeysMoveTheCursorAndSaveState) {
    if (!have_desktop_tools()) GTEST_SKIP() << "xdotool or xvfb-run missing";
    DemoFolder f;
    const std::string script = kDesktopShell + R"(
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw "$PROGRAM" demo.gba --frames 900 > out.txt 2> err.txt &
        pid=$!
        focus
        wait_for "Core audio sample rate" out.txt
        sleep 1
        # Keys are taken in order, so once F5's request is served the moves before it were seen.
        press Right; press Right; press Down
        press F5; wait_for "Successfully saved state to" out.txt || exit 2
        press Left
        press F9; wait_for "Successfully loaded state from" out.txt || exit 3
        wait "$pid"
    )";
    const auto r = f.run_on_own_display(script);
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
    EXPECT_TRUE(f.read_state("state_0.ss", [](mCore* core) {
        EXPECT_EQ(kq_mgba_read16(core, kqdemo::kCursorCol), uint32_t(kqdemo::kStartCol + 2));
        EXPECT_EQ(kq_mgba_read16(core, kqdemo::kCursorRow), uint32_t(kqdemo::kStartRow + 1));
    }));
}

// A on a unit and File > Exit: the save file beside the ROM holds the order, and the next run,
// which gives none, leaves it byte for byte.
TEST(GameLoopProgram, TheGamesSaveOutlivesTheRun) {
    if (!have_desktop_tools()) GTEST_SKIP() << "xdotool or xvfb-run missing";
    DemoFolder f;
    const std::string script = kDesktopShell + R"(
        "$PROGRAM" demo.gba > out.txt 2> err.txt &
        pid=$!
        focus
        wait_for "Core audio sample rate" out.txt
        sleep 0.5
        press z
        quit; wait "$pid" || exit 2
        cp demo.sav first.sav || exit 3
        "$PROGRAM" demo.gba --frames 120 > out2.txt 2> err2.txt || exit 4
    )";
    const auto r = f.run_on_own_display(script);
    ASSERT_EQ(r.exit_code, 0) << r.err << kqtest::read_file(f.dir.file("out.txt"))
                              << kqtest::read_file(f.dir.file("err.txt"));
    const std::string saved = kqtest::read_file(f.dir.file("first.sav"));
    ASSERT_EQ(saved.size(), 0x8000u);
    EXPECT_EQ(saved.substr(0, 8), "KQSV" + std::string("\x01\0\0\0", 4));  // "KQSV", 1 order
    EXPECT_EQ(kqtest::read_file(f.dir.file("demo.sav")), saved);
    EXPECT_EQ(kqtest::read_file(f.dir.file("err.txt")).find("Save file"), std::string::npos);
    EXPECT_EQ(kqtest::read_file(f.dir.file("err2.txt")).find("Save file"), std::string::npos);
}

// Recorded from the keyboard with F6, then played with --replay while Tab is held: the game
// reached at the end of playback is the one left at the end of the recording.
TEST(GameLoopProgram, RecordedReplayPlaysBackTheSameGame) {
    if (!have_desktop_tools()) GTEST_SKIP() << "xdotool or xvfb-run missing";
    DemoFolder f;
    const std::string script = kDesktopShell + R"(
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
    const auto r = f.run_on_own_display(script);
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
    auto game = [&](const std::string& state) {
        std::vector<uint32_t> out;
        EXPECT_TRUE(f.read_state(state, [&](mCore* core) {
            for (uint32_t a = kqdemo::kCursorCol; a < kqdemo::kCursorCol + 10; ++a) out.push_back(kq_mgba_read8(core, a));
            for (uint32_t a = kqdemo::kContext; a < kqdemo::kUnits + 4 * kqdemo::kUnitCount; ++a)
                out.push_back(kq_mgba_read8(core, a));
        })) << state;
        return out;
    };
    const std::vector<uint32_t> recorded = game("recorded.ss");
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded[0], uint32_t(kqdemo::kStartCol - 2));                  // cursor column
    EXPECT_EQ(recorded[10 + (kqdemo::kOrderCount - kqdemo::kContext)], 3u);  // orders given
    EXPECT_EQ(game("state_0.ss"), recorded);
}

}  // namespace

namespace {

// The demo played from the desktop under X: order points and Ctrl+Z, held Backspace, F9 after an
// order, pointing, clicks, edge rest and middle drag, the held D-pad, and the OAM log.
TEST(GameLoopProgram, DesktopHistoriesAndMouseOnTheDemoMap) {
    if (!have_desktop_tools()) GTEST_SKIP() << "xdotool or xvfb-run missing";
    // A on C, so that Ctrl+Z does not press A as well; the picture fills the window.
    DemoFolder f("[Input]\nmouse_enabled = 1\nkey_a = 67\n[Display]\nsidebar = 0\n", true);
    const std::string script = R"SH(
        "$PROGRAM" demo.gba > out.txt 2> err.txt &
        pid=$!
        trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
        # Waits until out.txt holds $1 at least $2 times (default once; at most 30 s).
        wait_for() {
            n=0
            until [ "$(grep -c -- "$1" out.txt)" -ge "${2:-1}" ]; do
                n=$((n + 1)); [ "$n" -gt 600 ] && { echo "missing: $1" >&2; exit 2; }
                sleep 0.05
            done
        }
        lines() { wc -l < out.txt; }
        # Waits until out.txt holds $1 at least $3 times (default once) after its first $2 lines.
        wait_after() {
            n=0
            until [ "$(tail -n "+$(($2 + 1))" out.txt | grep -c -- "$1")" -ge "${3:-1}" ]; do
                n=$((n + 1)); [ "$n" -gt 600 ] && { echo "missing after line $2: $1" >&2; tail -n 3 out.txt >&2; exit 2; }
                sleep 0.05
            done
        }
        press() { xdotool key "$1"; sleep 0.25; }
        # F5 with a slot digit held saves state_<digit>.ss.
        save() {
            xdotool keydown "$1"; sleep 0.05; xdotool keydown F5; sleep 0.12; xdotool keyup F5; xdotool keyup "$1"
            wait_for "Successfully saved state to: state_$1.ss"
        }
        wid=$(xdotool search --sync --onlyvisible --name "Tarnvale" | head -n 1)
        xdotool windowfocus --sync "$wid"
        # The pointer over console pixel ($1, $2), measured on the window as it is now (a busy
        # machine may show it at its final size late).
        point() {
            until eval "$(xdotool getwindowgeometry --shell "$wid")"; [ "$WIDTH" -ge 240 ]; do sleep 0.05; done
            scale=$((WIDTH / 240)); top=$((HEIGHT - 160 * scale))
            xdotool mousemove --window "$wid" $(($1 * scale + scale / 2)) $((top + $2 * scale + scale / 2))
        }
        wait_for "Core audio sample rate"
        sleep 1

        press c; wait_for "Undo: order point captured (Ctrl+Z to restore)"; save 0
        xdotool keydown ctrl keydown z; sleep 0.12; xdotool keyup z keyup ctrl
        wait_for "Undo: restored order point (0 remaining)"; save 1

        press Right; press Right; press Right; press Right; save 2
        xdotool keydown BackSpace; sleep 2.5; xdotool keyup BackSpace
        wait_for "Time travel: resumed play"; save 3

        press c
        xdotool keydown 0; sleep 0.05; xdotool keydown F9; sleep 0.12; xdotool keyup F9 keyup 0
        wait_for "Successfully loaded state from: state_0.ss"
        xdotool keydown ctrl keydown z; sleep 0.12; xdotool keyup z keyup ctrl
        wait_for "Undo: no order points captured yet"

        # Mouse cases wait on the navigator's once-a-second debug line (the game's cursor tile
        # and scroll), so a slow machine only takes longer.
        # From (5, 3): the pointer on the tile five right and three down, (10, 6).
        press Up; press Up
        at=$(lines); point 120 60; point 168 104
        wait_after "cursor_tile(found=1,x=10,y=6)" "$at"; save 4
        # The unit at (8, 6), clicked at once: the click waits for the cursor, then orders.
        at=$(lines); point 136 104; xdotool click 1
        wait_after "cursor_tile(found=1,x=8,y=6)" "$at"; wait_after "^.nav-debug. frame=" "$(lines)"; save 5
        # On the tile, the right click takes the order back at once.
        at=$(lines); xdotool click 3; wait_after "^.nav-debug. frame=" "$at" 2; save 6
        # A middle drag to the left, from the cursor's tile, pans right and nothing walks back.
        xdotool mousedown 2
        for x in 130 124 118 112 106 100 94 88; do point $x 104; sleep 0.05; done
        at=$(lines); xdotool mouseup 2; wait_after "^.nav-debug. frame=" "$at" 2; save 7
        # Resting at the right edge scrolls the map to its right end.
        at=$(lines); point 239 80; wait_after "scroll(x=272," "$at"; save 8
        # A held D-pad direction wins over the pointer (armed at the right).
        point 200 60; point 210 60
        at=$(lines); xdotool keydown Left; wait_after "^.nav-debug. frame=" "$at" 2; xdotool keyup Left
        at=$(lines); wait_after "^.nav-debug. frame=" "$at" 2; save 9
        kill $pid; wait $pid 2>/dev/null
        trap - EXIT

        # The OAM log with one step to the right.
        "$PROGRAM" demo.gba --frames 240 --oam-log log.txt > out2.txt 2> err2.txt &
        pid=$!
        wid=$(xdotool search --sync --onlyvisible --name "Tarnvale" | head -n 1)
        xdotool windowfocus --sync "$wid"
        until grep -q "Core audio sample rate" out2.txt; do sleep 0.05; done
        sleep 1.2
        press Right
        wait "$pid"
    )SH";
    const auto r = f.run_on_own_display(script, {{"SDL_AUDIODRIVER", "dummy"}, {"KQ_NAV_DEBUG", "1"}}, 240);
    const std::string out = kqtest::read_file(f.dir.file("out.txt"));
    ASSERT_EQ(r.exit_code, 0) << r.err << out << kqtest::read_file(f.dir.file("err.txt"));
    EXPECT_NE(out.find("[nav] loaded symbol table data/symbols/"), std::string::npos) << out;
    EXPECT_NE(out.find("Time travel: rewinding (history depth "), std::string::npos) << out;

    struct Ram {
        uint32_t col, row, orders, last_order, scroll_x;
    };
    auto ram = [&](int slot) {
        Ram v{};
        EXPECT_TRUE(f.read_state("state_" + std::to_string(slot) + ".ss", [&](mCore* core) {
            v = {kq_mgba_read16(core, kqdemo::kCursorCol), kq_mgba_read16(core, kqdemo::kCursorRow),
                 kq_mgba_read16(core, kqdemo::kOrderCount), kq_mgba_read8(core, kqdemo::kLastOrder),
                 kq_mgba_read16(core, kqdemo::kScrollX)};
        })) << slot;
        return v;
    };
    const uint32_t col0 = kqdemo::kStartCol, row0 = kqdemo::kStartRow;
    EXPECT_EQ(ram(0).orders, 1u);                                  // the order was given
    EXPECT_EQ(ram(1).orders, 0u);                                  // and Ctrl+Z took it out of RAM
    EXPECT_EQ(ram(1).last_order, 0xFFu);
    EXPECT_EQ(ram(2).col, col0 + 4);                               // four steps right
    EXPECT_EQ(ram(3).col, col0);                                   // walked back by Backspace
    EXPECT_EQ(ram(4).col, col0 + 5);                               // pointed tile reached
    EXPECT_EQ(ram(4).row, row0 - 2 + 3);
    EXPECT_EQ(ram(5).col, 8u);                                     // the clicked tile
    EXPECT_EQ(ram(5).row, 6u);
    EXPECT_EQ(ram(5).orders, 2u);                                  // the click ordered unit 3
    EXPECT_EQ(ram(5).last_order, 3u);
    EXPECT_EQ(ram(6).last_order, 0xFFu);                           // the right click took it back
    EXPECT_GT(ram(7).col, ram(6).col);                             // the drag to the left panned right
    EXPECT_GT(ram(8).scroll_x, ram(7).scroll_x);                   // edge rest scrolled right
    EXPECT_LT(ram(9).col, ram(8).col);                             // Left held beat the pointer

    std::istringstream log(kqtest::read_file(f.dir.file("log.txt")));
    std::string line;
    ASSERT_TRUE(std::getline(log, line)) << kqtest::read_file(f.dir.file("err2.txt"));
    EXPECT_EQ(line, "# frame keys index dx dy x y tile palette");
    bool stepped = false;
    while (std::getline(log, line)) {
        long frame = 0, keys = 0, index = 0, dx = 0, dy = 0;
        std::istringstream(line) >> frame >> keys >> index >> dx >> dy;
        if (index == 0 && frame > 30 && dx == 16 && dy == 0) stepped = true;
    }
    EXPECT_TRUE(stepped) << kqtest::read_file(f.dir.file("log.txt"));
}

}  // namespace

namespace {

// Header count and size of replay `name` in `f`; the count is 0 when the file is too short.
std::pair<uint32_t, uint64_t> replay_count_and_size(const DemoFolder& f, const std::string& name) {
    const std::string bytes = kqtest::read_file(f.dir.file(name));
    uint32_t count = 0;
    if (bytes.size() >= 64)
        for (int i = 3; i >= 0; --i) count = count << 8 | static_cast<uint8_t>(bytes[56 + i]);
    return {count, bytes.size()};
}

// The replay the script named in name.txt; empty when it wrote none.
std::string replay_named_in(const DemoFolder& f) {
    std::string name = kqtest::read_file(f.dir.file("name.txt"));
    if (!name.empty()) name.pop_back();
    return name;
}

// Checks that replay `name` was saved whole: its header counts every frame the file holds, and
// `out` has the line that says so. Returns the count.
uint32_t expect_saved_whole(const DemoFolder& f, const std::string& name, const std::string& out) {
    const auto [count, size] = replay_count_and_size(f, name);
    EXPECT_GT(count, 0u);
    EXPECT_EQ(count, (size - 64) / 2);
    EXPECT_NE(out.find("Replay: saved " + std::to_string(count) + " frames to " + name), std::string::npos) << out;
    return count;
}

// Records with F6 while the cursor moves; then $STOP ends the run from outside. Prints the exit code
// to code.txt and the replay's name to name.txt, then plays the replay back into play.txt (where
// a display is left).
const std::string kRecordThenStop = kDesktopShell + R"(
    rm -f replay_*.kqr
    "$PROGRAM" demo.gba --oam-log oam.txt > out.txt 2> err.txt &
    pid=$!
    focus
    wait_for "Core audio sample rate" out.txt || exit 2
    press F6; wait_for "recording from power-on" out.txt || exit 3
    press Right; press Right; press Down; press z; press Left
    eval "$STOP"
    wait "$pid"; echo $? > code.txt
    name=$(ls replay_*.kqr); echo "$name" > name.txt
    "$PROGRAM" demo.gba --replay "$name" --frames 600 > play.txt 2> play_err.txt || true
)";

// kill -TERM, -INT and -HUP during a recording: exit code 128 + the signal, a replay whose header
// counts its frames and that plays back, the OAM log written, no temporary file left.
TEST(GameLoopProgram, StopSignalsFinishTheRecordingAndExitWith128PlusTheSignal) {
    if (!have_desktop_tools()) GTEST_SKIP() << "xdotool or xvfb-run missing";
    for (const auto& [name, number] : {std::pair<std::string, int>{"TERM", 15}, {"INT", 2}, {"HUP", 1}}) {
        SCOPED_TRACE(name);
        DemoFolder f;
        const auto r = f.run_on_own_display(kRecordThenStop, {{"STOP", "kill -" + name + " $pid"}});
        const std::string out = kqtest::read_file(f.dir.file("out.txt"));
        const std::string err = kqtest::read_file(f.dir.file("err.txt"));
        ASSERT_EQ(r.exit_code, 0) << r.err << out << err;
        EXPECT_EQ(kqtest::read_file(f.dir.file("code.txt")), std::to_string(128 + number) + "\n") << out << err;
        const std::string replay = replay_named_in(f);
        ASSERT_FALSE(replay.empty()) << "no replay was written";
        const uint32_t count = expect_saved_whole(f, replay, out);
        const std::string play = kqtest::read_file(f.dir.file("play.txt"));
        EXPECT_NE(play.find("Replay: playback finished (" + std::to_string(count) + " frames)"), std::string::npos)
            << play;
        EXPECT_NE(kqtest::read_file(f.dir.file("oam.txt")).find("# frame keys"), std::string::npos);
        for (const auto& entry : fs::directory_iterator(f.dir.path()))
            EXPECT_NE(entry.path().filename().string().rfind(".kq-save-", 0), 0u) << entry.path();
    }
}

// Records with F6, opens a modal dialog with $OPEN, waits until the window titled $TITLE is on
// screen, then sends $SIG. A run still going 10 s later is killed. Prints the exit code to code.txt.
const std::string kStopDuringDialog = kDesktopShell + R"(
    "$PROGRAM" demo.gba > out.txt 2> err.txt &
    pid=$!
    focus
    wait_for "Core audio sample rate" out.txt || exit 2
    press F6; wait_for "recording from power-on" out.txt || exit 3
    press Right; press Down
    eval "$OPEN"
    timeout 30 xdotool search --sync --onlyvisible --name "$TITLE" > /dev/null || exit 4
    sleep 0.5
    kill -"$SIG" "$pid"
    (sleep 10; kill -KILL "$pid" 2>/dev/null) &
    dog=$!
    wait "$pid"; echo $? > code.txt
    kill "$dog" 2>/dev/null
    exit 0
)";

// A stop signal while the ROM picker, the controls dialog or the About box is open: the dialog
// closes, the recording is saved whole and the run exits with 128 + the signal.
TEST(GameLoopProgram, StopSignalsEndTheRunWhileAModalDialogIsOpen) {
    if (!have_desktop_tools()) GTEST_SKIP() << "xdotool or xvfb-run missing";
    const struct {
        const char* signal;
        int number;
        const char* open;
        const char* title;
    } cases[] = {
        // Help > Controls Info opens the controls dialog (in Settings, C is Cheats' key as well).
        {"TERM", 15, "xdotool key ctrl+o", "Select Tarnvale ROM File"},
        {"TERM", 15, "xdotool key alt+h; sleep 0.5; xdotool key c", "Configure Controls"},
        {"TERM", 15, "xdotool key alt+h; sleep 0.5; xdotool key a", "About Kestrune"},
        {"INT", 2, "xdotool key ctrl+o", "Select Tarnvale ROM File"},
        {"HUP", 1, "xdotool key alt+h; sleep 0.5; xdotool key c", "Configure Controls"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + " during " + c.title);
        DemoFolder f;
        const auto r =
            f.run_on_own_display(kStopDuringDialog, {{"SIG", c.signal}, {"OPEN", c.open}, {"TITLE", c.title}});
        const std::string out = kqtest::read_file(f.dir.file("out.txt"));
        const std::string err = kqtest::read_file(f.dir.file("err.txt"));
        ASSERT_EQ(r.exit_code, 0) << r.err << out << err;
        EXPECT_EQ(kqtest::read_file(f.dir.file("code.txt")), std::to_string(128 + c.number) + "\n") << out << err;
        const std::string saved = "Replay: saved ";
        const auto at = out.find(saved);
        ASSERT_NE(at, std::string::npos) << out;
        const auto name_at = out.find(" frames to ", at) + 11;
        const std::string name = out.substr(name_at, out.find('\n', name_at) - name_at);
        expect_saved_whole(f, name, out);
    }
}

// The display goes away during a recording: a line says so, the recording is saved, exit code 1.
TEST(GameLoopProgram, ALostDisplayFinishesTheRecordingAndExitsWithOne) {
    if (!have_desktop_tools() || std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool or Xvfb missing";
    DemoFolder f;
    // A display server of its own that the script can end.
    const std::string script = R"SH(
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>dpy.txt 2>/dev/null &
        xpid=$!
        n=0; until [ -s dpy.txt ]; do n=$((n + 1)); [ "$n" -gt 600 ] && exit 4; sleep 0.05; done
        export DISPLAY=":$(cat dpy.txt)"
    )SH" + kRecordThenStop;
    const auto r = f.run({"-c", script}, {{"PROGRAM", KQ_PROGRAM_PATH}, {"STOP", "kill -KILL $xpid"}}, 120, "/bin/sh");
    const std::string out = kqtest::read_file(f.dir.file("out.txt"));
    const std::string err = kqtest::read_file(f.dir.file("err.txt"));
    ASSERT_EQ(r.exit_code, 0) << r.err << out << err;
    EXPECT_EQ(kqtest::read_file(f.dir.file("code.txt")), "1\n") << out << err;
    EXPECT_NE(err.find("The display connection was lost; ending the run\n"), std::string::npos) << err;
    const std::string replay = replay_named_in(f);
    ASSERT_FALSE(replay.empty()) << "no replay was written";
    expect_saved_whole(f, replay, out);
}

}  // namespace
