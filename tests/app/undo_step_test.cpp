/*
 * Tests the Ctrl+Z undo path and the capture of order points, with an UndoStack of 10 and a
 * RewindHistory sharing one FakeSnapshots. serve_undo_request takes the window's pending request
 * only outside playback. A successful restore reports how many points remain and clears the rewind
 * history and its frame counter. capture_order_point saves a point only when A is newly pressed in
 * map view outside playback. A caller-held flag limits its console line to the first successful
 * capture of the run.
 */
#include "app/undo_step.h"

#include <gtest/gtest.h>

#include <string>

#include "core/console.h"
#include "core/snapshot_history.h"
#include "fake_snapshots.h"

using kqtest::FakeSnapshots;

namespace {

// Key bit masks for A and Right as the tests pass them in GbaKeys.
constexpr GbaKeys kA = 0x001, kRight = 0x010;

// Both histories use the same fake, so every restore either one makes shows up in fake.restored.
// The rewind history captures on every tick (interval 1).
struct Histories {
    FakeSnapshots fake;
    UndoStack undo{10};
    RewindHistory rewind{240, 1, 100000};
    bool pending = false;  // the window's undo request
    int takes = 0;
    Histories() { undo.callbacks = rewind.callbacks = fake.callbacks(); }
    // The take callback counts calls and clears `pending` once read, as the window does when it
    // hands over a request.
    bool serve(bool playing) {
        return serve_undo_request(playing, [this] { ++takes; const bool p = pending; pending = false; return p; },
                                  undo, rewind);
    }
};

TEST(UndoStep, RequestsAndOutcomes) {
    struct Case {
        const char* name;
        int order_points;
        bool disabled;
        bool restore_fails;
        bool playing;
        bool request;
        bool restored;
        bool request_left;  // still pending in the window afterwards
        std::string out, err;
    };
    const Case cases[] = {
        {"Restores", 2, false, false, false, true, true, false, "Undo: restored order point (1 remaining)\n", ""},
        {"LastOne", 1, false, false, false, true, true, false, "Undo: restored order point (0 remaining)\n", ""},
        {"NoRequest", 2, false, false, false, false, false, false, "", ""},
        {"Empty", 0, false, false, false, true, false, false, "Undo: no order points captured yet\n", ""},
        {"DisabledIsSilent", 0, true, false, false, true, false, false, "", ""},
        {"FailedRestore", 2, false, true, false, true, false, false, "",
         "Undo: snapshot restore failed; undo disabled for this session\n"},
        {"WaitsDuringPlayback", 2, false, false, true, true, false, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Histories h;
        kq::ConsoleCapture console;
        if (c.disabled) {
            // Three scripted capture failures in a row disable the undo stack, as asserted below.
            h.fake.capture_script = {false, false, false};
            for (int i = 0; i < 3; ++i) h.undo.capture();
            ASSERT_TRUE(h.undo.disabled());
        }
        for (int i = 0; i < c.order_points; ++i) ASSERT_TRUE(h.undo.capture());
        // With interval 1, five ticks leave five rewind snapshots to check against afterwards.
        for (int i = 0; i < 5; ++i) h.rewind.tick();
        ASSERT_EQ(h.rewind.count(), 5);
        if (c.restore_fails) h.fake.restore_script = {false};
        h.pending = c.request;
        console.clear();

        EXPECT_EQ(h.serve(c.playing), c.restored);
        EXPECT_EQ(h.pending, c.request_left);
        // The request is never read while playing, so it stays pending for a later pass.
        EXPECT_EQ(h.takes, c.playing ? 0 : 1);
        EXPECT_EQ(console.out(), c.out);
        EXPECT_EQ(console.err(), c.err);
        // Only a restore clears the rewind history.
        EXPECT_EQ(h.rewind.count(), c.restored ? 0 : 5);
        EXPECT_EQ(h.rewind.frame_counter(), c.restored ? 0u : 5u);
    }
}

// A request made during playback survives any number of passes and is taken at the first pass
// outside it. The stack is empty by then, so the only result is the "no order points" line.
TEST(UndoStep, RequestMadeDuringPlaybackIsServedAfterItEnds) {
    Histories h;
    kq::ConsoleCapture console;
    h.pending = true;
    for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(h.serve(true));
    EXPECT_TRUE(h.pending);
    // Playback started from power-on, so the stack was cleared.
    h.undo.clear();
    EXPECT_FALSE(h.serve(false));
    EXPECT_FALSE(h.pending);
    EXPECT_EQ(console.out(), "Undo: no order points captured yet\n");
}

// Only the A bit counts as new: other keys may be held. A held A does not capture again, and
// neither does a pass off the map or during playback.
TEST(OrderPoint, CapturedOnANewlyPressedAInMapViewOutsidePlayback) {
    struct Case { const char* name; GbaKeys keys, previous; bool map_view, playing, captured; };
    const Case cases[] = {
        {"NewA", kA, 0, true, false, true},
        {"NewAWithOtherKeys", kA | kRight, kRight, true, false, true},
        {"AHeld", kA, kA, true, false, false},
        {"NoA", kRight, 0, true, false, false},
        {"NotOnTheMap", kA, 0, false, false, false},
        {"DuringPlayback", kA, 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Histories h;
        kq::ConsoleCapture console;
        bool reported = false;
        EXPECT_EQ(capture_order_point(c.keys, c.previous, c.map_view, c.playing, h.undo, reported), c.captured);
        EXPECT_EQ(h.undo.count(), c.captured ? 1 : 0);
        EXPECT_EQ(reported, c.captured);
        EXPECT_EQ(console.out(), c.captured ? "Undo: order point captured (Ctrl+Z to restore)\n" : "");
    }
}

// The first capture fails by script, so no line is printed and `reported` stays false. The next
// success prints the line once. The flag lives with the caller, so clearing the stack does not
// bring the line back.
TEST(OrderPoint, LineOnlyForTheFirstSuccessfulCaptureOfTheRun) {
    Histories h;
    kq::ConsoleCapture console;
    bool reported = false;
    h.fake.capture_script = {false};
    EXPECT_FALSE(capture_order_point(kA, 0, true, false, h.undo, reported));
    EXPECT_FALSE(reported);
    EXPECT_TRUE(capture_order_point(kA, 0, true, false, h.undo, reported));
    EXPECT_TRUE(capture_order_point(kA, 0, true, false, h.undo, reported));
    EXPECT_EQ(console.out(), "Undo: order point captured (Ctrl+Z to restore)\n");
    // The flag survives clears: a new session of order points prints nothing.
    h.undo.clear();
    EXPECT_TRUE(capture_order_point(kA, 0, true, false, h.undo, reported));
    EXPECT_EQ(console.out(), "Undo: order point captured (Ctrl+Z to restore)\n");
}

// The restore takes the only point (count 1 to 0). A newly pressed A in the same pass then
// captures a new one. The earlier loop releases A so that previous is 0 by then, and the fake saw
// exactly one restore.
TEST(OrderPoint, CtrlZOnTheAKeyRestoresThenCapturesAgainInTheSamePass) {
    // Under the default bindings Z is also A: the restore runs in the input step and the
    // pass's normal frame then sees A newly pressed.
    Histories h;
    kq::ConsoleCapture console;
    bool reported = false;
    ASSERT_TRUE(capture_order_point(kA, 0, true, false, h.undo, reported));
    GbaKeys previous = kA;
    for (int i = 0; i < 3; ++i) {
        capture_order_point(0, previous, true, false, h.undo, reported);
        previous = 0;
    }
    ASSERT_EQ(h.undo.count(), 1);
    h.pending = true;
    ASSERT_TRUE(h.serve(false));
    EXPECT_EQ(h.undo.count(), 0);
    EXPECT_TRUE(capture_order_point(kA, previous, true, false, h.undo, reported));
    EXPECT_EQ(h.undo.count(), 1);
    EXPECT_EQ(h.fake.restored.size(), 1u);
}

}  // namespace
