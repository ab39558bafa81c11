// The program killed outright while it records: the replay left behind still plays.
#include <gtest/gtest.h>
#include <string>

#include "core/gba_keys.h"
#include "core/replay_file.h"
#include "desktop_run.h"
#include "test_support.h"

namespace {

// Records with F6, pressing Right once a second, and kills the program 4 s into the recording.
// Prints its exit code to code.txt and the replay's name to name.txt, then plays the replay into
// play.txt.
const std::string kRecordThenKill = looptest::kDesktopShell + R"(
    "$PROGRAM" demo.gba > out.txt 2> err.txt &
    pid=$!
    focus
    wait_for "Core audio sample rate" out.txt || exit 2
    xdotool key F6; wait_for "recording from power-on" out.txt || exit 3
    for i in 1 2 3 4; do xdotool key Right; sleep 1; done
    kill -KILL "$pid"
    wait "$pid"; echo $? > code.txt
    name=$(ls replay_*.kqr); echo "$name" > name.txt
    "$PROGRAM" demo.gba --replay "$name" --frames 600 > play.txt 2> play_err.txt || true
)";

// Every frame up to the last half second survives, and those frames hold the keys pressed.
TEST(GameLoopProgram, AKilledRecordingKeepsAllButItsLastHalfSecond) {
    if (!looptest::have_desktop_tools()) GTEST_SKIP() << "xdotool or xvfb-run missing";
    looptest::DemoFolder f;
    const kqtest::TempDir& dir = f.dir;
    const auto r = f.run_on_own_display(kRecordThenKill);
    const std::string out = kqtest::read_file(dir.file("out.txt"));
    ASSERT_EQ(r.exit_code, 0) << r.err << out << kqtest::read_file(dir.file("err.txt"));
    EXPECT_EQ(kqtest::read_file(dir.file("code.txt")), "137\n");
    EXPECT_EQ(out.find("Replay: saved"), std::string::npos) << out;

    std::string name = kqtest::read_file(dir.file("name.txt"));
    ASSERT_FALSE(name.empty()) << "no replay was written";
    name.pop_back();
    ReplayReader reader;
    std::string error;
    ASSERT_TRUE(reader.load(dir.file(name), error)) << error;
    const uint32_t count = reader.frame_count();
    const uint64_t on_disk = (kqtest::read_file(dir.file(name)).size() - kReplayHeaderSize) / 2;
    EXPECT_GE(count, 150u);
    EXPECT_LE(count, on_disk);
    EXPECT_GE(count + 29, on_disk);
    int right_presses = 0;
    GbaKeys keys = 0, before = 0;
    while (reader.next_frame(keys)) {
        if ((keys & gba_key::kRight) != 0 && (before & gba_key::kRight) == 0) ++right_presses;
        before = keys;
    }
    EXPECT_GE(right_presses, 2);

    const std::string play = kqtest::read_file(dir.file("play.txt"));
    const std::string frames = std::to_string(count) + " frames";
    EXPECT_NE(play.find("Replay: playing " + name + " (" + frames + ")\n"), std::string::npos) << play;
    EXPECT_NE(play.find("Replay: playback finished (" + frames + ")\n"), std::string::npos) << play;
}

}  // namespace
