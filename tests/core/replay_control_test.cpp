/*
 * Tests ReplayControl, which records key frames to .kqr files and plays them back. On each start
 * it calls a power-on hook with the kind of start, and it calls an indicator hook when recording
 * turns on or off. Loop gathers those hook calls, while ConsoleCapture collects the status lines
 * sent to out and err. A run goes through play, toggle_record or start_up, then per-frame calls to
 * input_entry, burst_entry or record_frame, and ends with finish or destruction.
 */
#include "core/replay_control.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "core/console.h"
#include "replay_fixture.h"
#include "test_support.h"

using kqtest::TempDir;

namespace {

// The ROM id handed to the control. Replay files must carry exactly this text, since a lower-case
// copy is refused.
const std::string kRom = "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";

// The loop's side: counts power-on points and remembers the indicator calls.
struct Loop {
    kq::ConsoleCapture quiet;  // lines a test does not look at
    int power_ons = 0;
    std::vector<ReplayStart> starts;
    std::vector<bool> indicator;
    // Declared last, so it is constructed after the fields its hooks write to.
    ReplayControl replay;

    // The hooks capture this, so they write into this Loop's own counters and vectors.
    Loop()
        : replay(kRom, ReplayHooks{[this](ReplayStart s) {
                                       ++power_ons;
                                       starts.push_back(s);
                                   },
                                   [this](bool on) { indicator.push_back(on); }}) {}
};

// Builds the exact bytes a saved recording should have, with count equal to the number of frames.
std::string replay_file(const std::string& rom, std::vector<uint16_t> frames) {
    ReplayImage img;
    img.rom_id = rom;
    img.count = static_cast<uint32_t>(frames.size());
    img.frames = std::move(frames);
    return img.bytes();
}

TEST(ReplayControl, RecordToggleStartsFromPowerOnAndSaves) {
    TempDir dir;
    Loop loop;
    kq::ConsoleCapture console;
    // The path stem has no extension, and toggle_record appends .kqr to it.
    const std::string stem = dir.file("replay_20240102_030405");

    // The first toggle calls the power-on hook with Recording, turns the indicator on and prints
    // the target file.
    loop.replay.toggle_record(stem);
    EXPECT_EQ(loop.starts, std::vector<ReplayStart>{ReplayStart::Recording});
    EXPECT_TRUE(loop.replay.recording());
    EXPECT_EQ(loop.indicator, std::vector<bool>{true});
    EXPECT_EQ(console.out(), "Replay: recording from power-on -> " + stem + ".kqr (F6 again to finish)\n");

    for (GbaKeys k : {1, 2, 3}) loop.replay.record_frame(k);
    // While recording, status_frame is the number of frames written so far.
    EXPECT_EQ(loop.replay.status_frame(), 3u);
    console.clear();
    // The second toggle saves the file and turns the indicator off, with no further power-on.
    loop.replay.toggle_record(stem);
    EXPECT_EQ(loop.power_ons, 1);
    EXPECT_FALSE(loop.replay.recording());
    EXPECT_EQ(loop.indicator, (std::vector<bool>{true, false}));
    EXPECT_EQ(console.out(), "Replay: saved 3 frames to " + stem + ".kqr\n");
    EXPECT_EQ(kqtest::read_file(stem + ".kqr"), replay_file(kRom, {1, 2, 3}));

    // Pressed again within the same second: a second file beside the first.
    console.clear();
    // The same stem again does not overwrite the first file. A _2 suffix is used instead.
    loop.replay.toggle_record(stem);
    loop.replay.record_frame(4);
    loop.replay.toggle_record(stem);
    EXPECT_EQ(console.out(), "Replay: recording from power-on -> " + stem + "_2.kqr (F6 again to finish)\n" +
                                 "Replay: saved 1 frames to " + stem + "_2.kqr\n");
    EXPECT_EQ(kqtest::read_file(stem + ".kqr"), replay_file(kRom, {1, 2, 3}));
    EXPECT_EQ(kqtest::read_file(stem + "_2.kqr"), replay_file(kRom, {4}));
}

// A recording that cannot start changes nothing: no power-on, the playback goes on, no file.
TEST(ReplayControl, RecordStartWithoutAFileChangesNothing) {
    TempDir dir;
    kqtest::write_file(dir.file("a.kqr"), replay_file(kRom, {1, 2}));
    kqtest::write_file(dir.file("plain"), "x");
    struct Case {
        std::string stem;
        rlim_t size_limit;  // 0: none
        std::string reason;
    };
    const Case cases[] = {
        {dir.file("no/such/folder/replay_x"), 0, "No such file or directory"},
        {dir.file("plain/replay_x"), 0, "Not a directory"},
        {dir.file("replay_full"), 10, "File too large"},  // the header does not fit: a full disk
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        Loop loop;
        // A playback is running, so the test can show that the failed recording leaves it going.
        loop.replay.play(dir.file("a.kqr"));
        ASSERT_TRUE(loop.replay.playing());
        kq::ConsoleCapture console;
        {
            // The file-size limit applies only to the toggle_record call and is released at the
            // closing brace.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.size_limit != 0) limit = std::make_unique<FileSizeLimit>(c.size_limit);
            loop.replay.toggle_record(c.stem);
        }
        // The only start is the earlier playback, so the failed attempt called no hook at all.
        EXPECT_EQ(loop.starts, std::vector<ReplayStart>{ReplayStart::Playback});
        EXPECT_FALSE(loop.replay.recording());
        EXPECT_TRUE(loop.replay.playing());
        EXPECT_TRUE(loop.indicator.empty());
        EXPECT_EQ(console.out(), "");
        // The reason in parentheses is the system's error text for the failure.
        EXPECT_EQ(console.err(), "Replay: cannot record to " + c.stem + ".kqr (" + c.reason + "); the game goes on\n");
        // No partial file is left behind.
        EXPECT_FALSE(std::filesystem::exists(c.stem + ".kqr"));
    }
}

TEST(ReplayControl, PlaybackHandsOutEntriesThenFinishes) {
    TempDir dir;
    kqtest::write_file(dir.file("a.kqr"), replay_file(kRom, {0x11, 0x22}));
    Loop loop;
    kq::ConsoleCapture console;
    loop.replay.play(dir.file("a.kqr"));
    EXPECT_EQ(loop.power_ons, 1);
    EXPECT_EQ(console.out(), "Replay: playing " + dir.file("a.kqr") + " (2 frames, Tab fast-forwards)\n");
    console.clear();

    // The live keys are set to a value no entry holds, so the test can see whether an entry
    // replaced them.
    GbaKeys keys = 0x300;
    EXPECT_TRUE(loop.replay.input_entry(keys));
    EXPECT_EQ(keys, 0x11);
    EXPECT_EQ(loop.replay.status_frame(), 1u);
    keys = 0x300;
    EXPECT_TRUE(loop.replay.input_entry(keys));
    EXPECT_EQ(keys, 0x22);
    keys = 0x300;
    EXPECT_TRUE(loop.replay.input_entry(keys));  // the end: live keys stay, undo still waits
    EXPECT_EQ(keys, 0x300);
    EXPECT_FALSE(loop.replay.playing());
    EXPECT_EQ(console.out(), "Replay: playback finished (2 frames)\n");
    EXPECT_FALSE(loop.replay.input_entry(keys));  // next pass: no playback
    EXPECT_EQ(keys, 0x300);
    EXPECT_EQ(loop.replay.status_frame(), 0u);  // the recorder's count once playback ended
    EXPECT_EQ(loop.replay.status_total(), 2u);
}

// Each pass emulates 128 frames. The first takes its keys from input_entry and the other 127 from
// burst_entry, for 1024 frames over 8 passes. Seven passes consume 896 entries. In the eighth, the
// input step gives entry 897 and bursts 2 to 104 give 898 to 1000. Burst 105 is frame 1001, which
// finds the end.
TEST(ReplayControl, BurstsConsumeOneEntryPerEmulatedFrame) {
    TempDir dir;
    std::vector<uint16_t> frames(1000);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<uint16_t>(i + 1);
    kqtest::write_file(dir.file("long.kqr"), replay_file(kRom, frames));
    Loop loop;
    loop.replay.play(dir.file("long.kqr"));
    kq::ConsoleCapture console;

    // Passes as the loop runs them: the input step, then a full burst of 128 frames. The
    // replay ends inside the eighth burst.
    std::vector<uint16_t> emulated;
    size_t frames_when_finished = 0;
    for (int pass = 0; pass < 8; ++pass) {
        GbaKeys keys = 0x200;  // live keys
        loop.replay.input_entry(keys);
        GbaKeys k = keys;
        for (int n = 1; n <= 128; ++n) {
            if (n > 1) loop.replay.burst_entry(k);
            emulated.push_back(k);
            if (!loop.replay.playing() && frames_when_finished == 0) frames_when_finished = emulated.size();
        }
    }
    ASSERT_EQ(emulated.size(), 1024u);
    EXPECT_EQ(std::vector<uint16_t>(emulated.begin(), emulated.begin() + 1000), frames);
    EXPECT_EQ(frames_when_finished, 1001u);  // the frame after the last entry finds the end
    // After the end, burst frames carry 0 rather than the live 0x200 from the input step.
    EXPECT_EQ(std::vector<uint16_t>(emulated.begin() + 1000, emulated.end()), std::vector<uint16_t>(24, 0));
    EXPECT_EQ(console.out(), "Replay: playback finished (1000 frames)\n");
}

TEST(ReplayControl, RefusedPlayRequestLeavesTheRunningPlaybackAlone) {
    TempDir dir;
    kqtest::write_file(dir.file("good.kqr"), replay_file(kRom, {1, 2, 3}));
    // Declares five frames but holds two, so the load must fail.
    ReplayImage truncated;
    truncated.rom_id = kRom;
    truncated.count = 5;
    truncated.frames = {9, 9};
    kqtest::write_file(dir.file("truncated.kqr"), truncated.bytes());
    std::string lower = kRom;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    kqtest::write_file(dir.file("lower.kqr"), replay_file(lower, {9}));
    kqtest::write_file(dir.file("other.kqr"), replay_file(std::string(40, 'B'), {9}));

    const struct {
        const char* file;
        std::string err;
    } cases[] = {
        {"missing.kqr", "Replay: cannot open replay file\n"},
        {"truncated.kqr", "Replay: replay truncated: header promises more frames than the file holds\n"},
        {"lower.kqr", "Replay: recorded for a different ROM revision - refusing to play\n"},
        {"other.kqr", "Replay: recorded for a different ROM revision - refusing to play\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Loop loop;
        loop.replay.play(dir.file("good.kqr"));
        GbaKeys keys = 0;
        loop.replay.input_entry(keys);
        // One entry of the good replay is consumed, so the next call shows whether playback kept
        // its place.
        ASSERT_EQ(keys, 1);

        kq::ConsoleCapture console;
        loop.replay.play(dir.file(c.file));
        EXPECT_EQ(console.err(), c.err);
        EXPECT_EQ(console.out(), "");
        // A refused file triggers no power-on.
        EXPECT_EQ(loop.power_ons, 1);
        EXPECT_TRUE(loop.replay.playing());
        // The running playback's total is unchanged.
        EXPECT_EQ(loop.replay.status_total(), 3u);
        loop.replay.input_entry(keys);
        EXPECT_EQ(keys, 2);  // still the running replay
    }
}

TEST(ReplayControl, RefusedPlayRequestKeepsARecordingOpen) {
    TempDir dir;
    kqtest::write_file(dir.file("other.kqr"), replay_file(std::string(40, 'B'), {9}));
    Loop loop;
    loop.replay.toggle_record(dir.file("rec"));
    loop.replay.record_frame(5);
    loop.replay.play(dir.file("other.kqr"));
    EXPECT_TRUE(loop.replay.recording());
    EXPECT_EQ(loop.power_ons, 1);
    loop.replay.record_frame(6);
    // Both frames reached the same writer, so the refused play never interrupted the recording.
    EXPECT_EQ(loop.replay.writer().frame_count(), 2u);
}

// Starting playback while recording saves the recording and turns the indicator off without
// printing a save line. It then powers on a second time for the playback.
TEST(ReplayControl, PlayStartFinalizesARecordingWithoutALine) {
    TempDir dir;
    kqtest::write_file(dir.file("a.kqr"), replay_file(kRom, {7}));
    Loop loop;
    loop.replay.toggle_record(dir.file("rec"));
    loop.replay.record_frame(5);
    kq::ConsoleCapture console;
    loop.replay.play(dir.file("a.kqr"));
    EXPECT_FALSE(loop.replay.recording());
    EXPECT_TRUE(loop.replay.playing());
    EXPECT_EQ(loop.indicator, (std::vector<bool>{true, false}));
    EXPECT_EQ(loop.power_ons, 2);
    EXPECT_EQ(console.out(), "Replay: playing " + dir.file("a.kqr") + " (1 frames, Tab fast-forwards)\n");
    EXPECT_EQ(kqtest::read_file(dir.file("rec.kqr")), replay_file(kRom, {5}));
}

TEST(ReplayControl, StopRequest) {
    TempDir dir;
    kqtest::write_file(dir.file("a.kqr"), replay_file(kRom, {1, 2, 3}));
    Loop loop;
    kq::ConsoleCapture console;
    // With no playback running, the request prints nothing.
    loop.replay.stop_playback();  // no playback: dropped
    EXPECT_EQ(console.out(), "");
    loop.replay.play(dir.file("a.kqr"));
    GbaKeys keys = 0;
    loop.replay.input_entry(keys);
    console.clear();
    loop.replay.stop_playback();
    // The stop line gives the entries consumed over the total.
    EXPECT_EQ(console.out(), "Replay: playback stopped at frame 1/3\n");
    EXPECT_FALSE(loop.replay.playing());
    EXPECT_FALSE(loop.replay.input_entry(keys));
}

// start_up reports errors as "cannot play <path> (reason)", and its playing line has no
// fast-forward hint. On failure it makes no power-on call.
TEST(ReplayControl, StartUpReplay) {
    TempDir dir;
    kqtest::write_file(dir.file("a.kqr"), replay_file(kRom, {1, 2}));
    kqtest::write_file(dir.file("other.kqr"), replay_file(std::string(40, 'B'), {1}));
    const struct {
        const char* file;
        bool plays;
        std::string out, err;
    } cases[] = {
        {"a.kqr", true, "Replay: playing " + dir.file("a.kqr") + " (2 frames)\n", ""},
        {"other.kqr", false, "", "Replay: cannot play " + dir.file("other.kqr") + " (ROM sha1 mismatch)\n"},
        {"missing.kqr", false, "", "Replay: cannot play " + dir.file("missing.kqr") + " (cannot open replay file)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Loop loop;
        kq::ConsoleCapture console;
        EXPECT_EQ(loop.replay.start_up(dir.file(c.file)), c.plays);
        EXPECT_EQ(loop.replay.playing(), c.plays);
        EXPECT_EQ(loop.starts, c.plays ? std::vector<ReplayStart>{ReplayStart::Playback} : std::vector<ReplayStart>{});
        EXPECT_EQ(console.out(), c.out);
        EXPECT_EQ(console.err(), c.err);
    }
}

TEST(ReplayControl, RomSwitchAndEndOfRun) {
    TempDir dir;
    {
        Loop loop;
        loop.replay.toggle_record(dir.file("switch"));
        loop.replay.record_frame(1);
        kq::ConsoleCapture console;
        // Finalizes the open recording with its own line and turns the indicator off.
        loop.replay.finish_recording_for_rom_switch();
        // With no playback running, this adds no output.
        loop.replay.drop_playback();
        EXPECT_EQ(console.out(), "Replay: recording finalized (ROM switch)\n");
        EXPECT_EQ(loop.indicator, (std::vector<bool>{true, false}));
        EXPECT_EQ(kqtest::read_file(dir.file("switch.kqr")), replay_file(kRom, {1}));
        console.clear();
        loop.replay.finish_recording_for_rom_switch();  // nothing open
        EXPECT_EQ(console.out(), "");
    }
    {
        Loop loop;
        loop.replay.toggle_record(dir.file("end"));
        loop.replay.record_frame(1);
        loop.replay.record_frame(2);
        kq::ConsoleCapture console;
        // finish saves the open recording with the usual saved line.
        loop.replay.finish();
        EXPECT_EQ(console.out(), "Replay: saved 2 frames to " + dir.file("end.kqr") + "\n");
        EXPECT_EQ(loop.indicator, std::vector<bool>{true});  // left as it is
        EXPECT_EQ(kqtest::read_file(dir.file("end.kqr")), replay_file(kRom, {1, 2}));
    }
    {
        // The error path: the control is destroyed with the recording open.
        Loop loop;
        loop.replay.toggle_record(dir.file("abandoned"));
        loop.replay.record_frame(3);
    }
    // Destroying the control with the recording open still writes the file with its frame.
    EXPECT_EQ(kqtest::read_file(dir.file("abandoned.kqr")), replay_file(kRom, {3}));
}

TEST(ReplayControl, WriteFailureEndsTheRecording) {
    TempDir dir;
    Loop loop;
    loop.replay.toggle_record(dir.file("full"));
    kq::ConsoleCapture console;
    {
        // The limit fits the 64-byte header plus two frames, so the third frame's write fails.
        FileSizeLimit limit(64 + 2 * 2);
        for (GbaKeys k : {1, 2, 3, 4}) loop.replay.record_frame(k);
    }
    // The failed write ended the recording, turned the indicator off and reported how many frames
    // were kept.
    EXPECT_FALSE(loop.replay.recording());
    EXPECT_EQ(loop.indicator, (std::vector<bool>{true, false}));
    EXPECT_NE(console.err().find("recording stopped at 2 frames"), std::string::npos) << console.err();
    console.clear();
    loop.replay.finish();  // nothing left to save
    EXPECT_EQ(console.out(), "");
    // The file keeps the two frames that fit.
    EXPECT_EQ(kqtest::read_file(dir.file("full.kqr")), replay_file(kRom, {1, 2}));
}

}  // namespace
