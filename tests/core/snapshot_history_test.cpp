/*
 * Tests UndoStack, a bounded stack, and RewindHistory, a ring that captures every `interval`
 * frames and drops snapshots older than `window` frames, against FakeSnapshots. The fake's
 * callbacks hand out ids 1, 2, 3, … in capture order and record every capture, restore and free,
 * plus the set of live snapshots and any bad frees. Each test assigns the fake's callbacks before
 * capturing and wraps the run in ConsoleCapture so that printed lines can be checked. The tests
 * cover eviction order, restore order, byte totals, disabling after failures, and re-enabling
 * through clear. Clearing or destroying a history must leave no live snapshot and no bad free.
 */
#include "core/snapshot_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/console.h"
#include "fake_snapshots.h"

using kqtest::FakeSnapshots;

namespace {

// Turns a braced list into a vector so it can be compared with the fake's `freed` and `restored`
// records.
std::vector<uintptr_t> ids(std::initializer_list<uintptr_t> list) { return list; }

// Ticks until the history's frame counter reaches `frame`.
void tick_to(RewindHistory& h, uint64_t frame) {
    while (h.frame_counter() < frame) h.tick();
}

// Eleven captures into a capacity of 10 free id 1, the oldest. Ten restores then return 11 down to
// 2, and an eleventh restore fails on the empty stack.
TEST(UndoStack, FullStackDropsTheOldestAndRestoresNewestFirst) {
    FakeSnapshots fake;
    kq::ConsoleCapture console;
    {
        UndoStack undo(10);
        undo.callbacks = fake.callbacks();
        for (int i = 0; i < 11; ++i) ASSERT_TRUE(undo.capture());
        EXPECT_EQ(undo.count(), 10);
        EXPECT_EQ(fake.freed, ids({1}));
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(undo.restore());
        EXPECT_EQ(fake.restored, ids({11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
        EXPECT_FALSE(undo.restore());
        EXPECT_EQ(undo.count(), 0);
    }
    // Each restore consumed its snapshot, so after the stack is destroyed nothing may remain live.
    EXPECT_TRUE(fake.live.empty());
    EXPECT_EQ(fake.bad_frees, 0);
    EXPECT_EQ(console.out() + console.err(), "");
}

// Zero and negative arguments become 1, and values of 1 or more pass through unchanged, for both
// history types.
TEST(SnapshotHistories, ConstructorRaisesValuesBelowOne) {
    struct Case { int32_t capacity, interval, window; int32_t want_capacity, want_interval, want_window; };
    const Case cases[] = {{0, 0, 0, 1, 1, 1}, {-5, -1, -300, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {240, 20, 298, 240, 20, 298}};
    for (const Case& c : cases) {
        UndoStack undo(c.capacity);
        RewindHistory rewind(c.capacity, c.interval, c.window);
        EXPECT_EQ(undo.capacity(), c.want_capacity);
        EXPECT_EQ(rewind.capacity(), c.want_capacity);
        EXPECT_EQ(rewind.interval(), c.want_interval);
        EXPECT_EQ(rewind.window(), c.want_window);
        // A freshly built history holds nothing, so count, head and since_capture all start at
        // zero.
        EXPECT_EQ(rewind.count() + rewind.head() + rewind.since_capture(), 0);
        EXPECT_EQ(rewind.bytes_held(), 0u);
    }
    // A capacity of 1 still works as a ring and as a stack.
    FakeSnapshots fake;
    UndoStack undo(0);
    RewindHistory rewind(0, 0, 1000);
    // Both histories share one fake, and their captures alternate. The undo stack gets ids 1, 3, 5
    // and the rewind ring gets 2, 4, 6.
    undo.callbacks = rewind.callbacks = fake.callbacks();
    kq::ConsoleCapture console;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(undo.capture());
        EXPECT_TRUE(rewind.capture());
    }
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(rewind.count(), 1);
    // Each capacity-1 history keeps only its newest snapshot, id 5 and id 6, because every earlier
    // one was freed when it was replaced.
    EXPECT_EQ(fake.live.size(), 2u);
    // The ring's single slot holds id 6, so its byte count is that snapshot's size alone.
    EXPECT_EQ(rewind.bytes_held(), fake.size_for(6));
}

// Capture outcomes in order, for either history: how the failure count ends and what is printed.
struct FailureCase {
    const char* name;
    std::vector<bool> outcomes;
    // Whether the history must be disabled once the outcomes have run.
    bool disabled;
    // The expected consecutive failure count afterwards. A success resets it to 0.
    int32_t failures;
};

// Makes gtest print a case by its name rather than by its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CaptureFailures : public ::testing::TestWithParam<FailureCase> {};

// Each case runs once against UndoStack and once against RewindHistory. Only the history under
// test gets the fake's callbacks.
TEST_P(CaptureFailures, ThirdFailureInARowDisables) {
    const FailureCase& c = GetParam();
    for (const bool rewind_history : {false, true}) {
        SCOPED_TRACE(rewind_history ? "rewind" : "undo");
        FakeSnapshots fake;
        fake.capture_script.assign(c.outcomes.begin(), c.outcomes.end());
        // The extra success lets the follow-up capture below succeed when the history is still
        // enabled.
        fake.capture_script.push_back(true);  // one more, made after the script
        UndoStack undo(10);
        RewindHistory rewind(10, 20, 1000);
        (rewind_history ? rewind.callbacks : undo.callbacks) = fake.callbacks();
        std::function<bool()> capture = [&] { return rewind_history ? rewind.capture() : undo.capture(); };
        kq::ConsoleCapture console;
        // Every capture must return exactly its scripted outcome.
        for (bool ok : c.outcomes) EXPECT_EQ(capture(), ok);
        EXPECT_EQ(rewind_history ? rewind.disabled() : undo.disabled(), c.disabled);
        EXPECT_EQ(rewind_history ? rewind.capture_failures() : undo.capture_failures(), c.failures);
        const std::string line = rewind_history
            ? "Rewind: snapshot capture failed 3 times; time travel disabled for this session\n"
            : "Undo: snapshot capture failed 3 times; undo disabled for this session\n";
        // The disable line is printed once, on the third consecutive failure, and only then.
        EXPECT_EQ(console.err(), c.disabled ? line : "");
        // Disabled: no further capture reaches the emulator, and a restore does nothing either.
        const int calls = fake.captures;
        EXPECT_EQ(capture(), !c.disabled);
        EXPECT_EQ(fake.captures, calls + (c.disabled ? 0 : 1));
        if (c.disabled) {
            EXPECT_FALSE(rewind_history ? rewind.step_back() : undo.restore());
        }
        // A restore on a disabled history prints nothing more.
        EXPECT_EQ(console.err(), c.disabled ? line : "");
    }
}

// "TwoFailOneSucceedsTwoFail" ends with only two failures in a row, because the middle success
// reset the count. The name lambda gives each case a readable test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureFailures,
    ::testing::Values(FailureCase{"TwoFailOneSucceedsTwoFail", {false, false, true, false, false}, false, 2},
                      FailureCase{"ThreeInARow", {false, false, false}, true, 3},
                      FailureCase{"ThreeAfterSuccesses", {true, true, false, false, false}, true, 3},
                      FailureCase{"SuccessResetsCount", {false, false, true}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed restore still consumes its snapshot. Here id 2 is restored, then freed, leaving one.
// The failure disables the history, and from then on capture and restore fail without reaching the
// fake. clear frees the rest and re-enables it.
TEST(SnapshotHistories, FailedRestoreDisablesFreesTheSnapshotAndClearEnablesAgain) {
    for (const bool rewind_history : {false, true}) {
        SCOPED_TRACE(rewind_history ? "rewind" : "undo");
        FakeSnapshots fake;
        UndoStack undo(10);
        RewindHistory rewind(10, 20, 1000);
        (rewind_history ? rewind.callbacks : undo.callbacks) = fake.callbacks();
        auto capture = [&] { return rewind_history ? rewind.capture() : undo.capture(); };
        auto restore = [&] { return rewind_history ? rewind.step_back() : undo.restore(); };
        auto disabled = [&] { return rewind_history ? rewind.disabled() : undo.disabled(); };
        auto count = [&] { return rewind_history ? rewind.count() : undo.count(); };
        kq::ConsoleCapture console;
        ASSERT_TRUE(capture());
        ASSERT_TRUE(capture());
        // Only the next restore is scripted to fail; the restore after clear succeeds.
        fake.restore_script = {false};
        EXPECT_FALSE(restore());
        EXPECT_TRUE(disabled());
        EXPECT_EQ(fake.restored, ids({2}));
        EXPECT_EQ(fake.freed, ids({2}));  // consumed although it failed
        EXPECT_EQ(count(), 1);
        EXPECT_EQ(console.err(), rewind_history ? "Rewind: snapshot restore failed; time travel disabled for this session\n"
                                                : "Undo: snapshot restore failed; undo disabled for this session\n");
        EXPECT_FALSE(capture());
        EXPECT_FALSE(restore());
        // Still the two captures made before the failure; the disabled capture never reached the
        // fake.
        EXPECT_EQ(fake.captures, 2);
        if (rewind_history) rewind.clear();
        else undo.clear();
        EXPECT_FALSE(disabled());
        EXPECT_EQ(count(), 0);
        EXPECT_TRUE(fake.live.empty());
        EXPECT_TRUE(capture());
        EXPECT_TRUE(restore());
        EXPECT_EQ(fake.bad_frees, 0);
    }
}

// Each tick advances the frame counter and captures once `interval` frames have passed since the
// last capture: 60 ticks at interval 20 capture at frames 20, 40 and 60.
TEST(RewindHistory, TicksCaptureEveryIntervalAndAgainRightAfterAStep) {
    FakeSnapshots fake;
    RewindHistory h(10, 20, 1000);
    h.callbacks = fake.callbacks();
    kq::ConsoleCapture console;
    std::vector<uint64_t> capture_frames;
    for (int i = 0; i < 60; ++i) {
        const int before = fake.captures;
        h.tick();
        if (fake.captures != before) capture_frames.push_back(h.frame_counter());
    }
    EXPECT_EQ(capture_frames, (std::vector<uint64_t>{20, 40, 60}));
    ASSERT_TRUE(h.step_back());
    // The newest snapshot, id 3 from frame 60, comes back first.
    EXPECT_EQ(fake.restored, ids({3}));
    EXPECT_EQ(h.frame_counter(), 60u);  // a step does not move the frame count
    EXPECT_EQ(h.count(), 2);
    // The first tick after a step captures at once (capture 4). The 20-frame cadence then restarts
    // from that tick, so 19 more ticks capture nothing and the 20th makes capture 5.
    h.tick();
    EXPECT_EQ(fake.captures, 4);
    EXPECT_EQ(h.count(), 3);
    for (int i = 0; i < 19; ++i) h.tick();
    EXPECT_EQ(fake.captures, 4);
    h.tick();
    EXPECT_EQ(fake.captures, 5);
    // Disabled: frames are not even counted.
    fake.restore_script = {false};
    EXPECT_FALSE(h.step_back());
    const uint64_t frames = h.frame_counter();
    for (int i = 0; i < 50; ++i) h.tick();
    EXPECT_EQ(h.frame_counter(), frames);
    EXPECT_EQ(fake.captures, 5);
}

struct EvictionCase {
    const char* name;
    int32_t capacity, interval, window;
    // Number of ticks made on a fresh history.
    uint64_t frames;                     // ticked from a fresh history
    // Ids still held after the ticks, oldest first.
    std::vector<uintptr_t> held;  // oldest first after the ticks
    // The highest count seen after any single tick.
    int32_t max_depth;            // greatest depth seen on the way
};

void PrintTo(const EvictionCase& c, std::ostream* os) { *os << c.name; }

class AgeEviction : public ::testing::TestWithParam<EvictionCase> {};

// Eviction by age happens when a capture is made. A snapshot exactly `window` frames old is kept;
// one even a frame older goes.
TEST_P(AgeEviction, DropsSnapshotsOlderThanTheWindowAtACapture) {
    const EvictionCase& c = GetParam();
    FakeSnapshots fake;
    RewindHistory h(c.capacity, c.interval, c.window);
    h.callbacks = fake.callbacks();
    kq::ConsoleCapture console;
    int32_t max_depth = 0;
    for (uint64_t f = 0; f < c.frames; ++f) {
        h.tick();
        // Records the highest count reached so the case can check that the ring never grew past
        // its bound.
        max_depth = std::max(max_depth, h.count());
    }
    EXPECT_EQ(max_depth, c.max_depth);
    EXPECT_EQ(h.count(), static_cast<int32_t>(c.held.size()));
    uint64_t bytes = 0;
    // Expected bytes are the sum of the held snapshots' sizes, looked up by id.
    for (uintptr_t id : c.held) bytes += fake.size_for(id);
    EXPECT_EQ(h.bytes_held(), bytes);
    EXPECT_EQ(fake.live, std::set<uintptr_t>(c.held.begin(), c.held.end()));
    // Stepping back gives the held snapshots newest first.
    std::vector<uintptr_t> order;
    while (h.step_back()) order.push_back(fake.restored.back());
    // Stepping back until it fails must yield the held ids in reverse, newest first.
    EXPECT_EQ(order, std::vector<uintptr_t>(c.held.rbegin(), c.held.rend()));
    EXPECT_EQ(h.bytes_held(), 0u);
    EXPECT_EQ(fake.bad_frees, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AgeEviction,
    ::testing::Values(
        // Captures at 20, 40, ...: at 80 the snapshot of 20 is exactly 60 old and stays; at 100 it goes.
        EvictionCase{"Window60At80", 10, 20, 60, 80, {1, 2, 3, 4}, 4},
        EvictionCase{"Window60At100", 10, 20, 60, 100, {2, 3, 4, 5}, 4},
        EvictionCase{"Window60At200", 10, 20, 60, 200, {7, 8, 9, 10}, 4},
        EvictionCase{"Window1KeepsOne", 10, 20, 1, 200, {10}, 1},
        // Window wider than the ring: the ring bound wins.
        EvictionCase{"RingBoundWins", 3, 5, 1000, 50, {8, 9, 10}, 3},
        EvictionCase{"Interval1Window2", 10, 1, 2, 10, {8, 9, 10}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// evict_expired can be called between captures and uses the current frame counter.
TEST(RewindHistory, EvictExpiredOnItsOwnDropsOnlyWhatIsTooOld) {
    FakeSnapshots fake;
    RewindHistory h(10, 20, 60);
    h.callbacks = fake.callbacks();
    kq::ConsoleCapture console;
    tick_to(h, 80);
    for (int i = 0; i < 19; ++i) h.tick();  // frame 99: no capture yet
    ASSERT_EQ(h.count(), 4);
    // At frame 99 the snapshot from frame 40 is 59 frames old and stays, so only id 1 is freed.
    h.evict_expired();  // the snapshot of frame 20 is now 79 frames old
    EXPECT_EQ(h.count(), 3);
    EXPECT_EQ(fake.freed, ids({1}));
    // Calling it again with nothing expired changes nothing.
    h.evict_expired();
    EXPECT_EQ(h.count(), 3);
}

// Ring of 3 with interval 1, using sizes set per id. The fourth capture replaces id 1 (200 + 300 +
// 4000 = 4500), and the fifth replaces id 2 (300 + 4000 + 50 = 4350).
TEST(RewindHistory, FullRingOverwritesTheOldestAndKeepsBytesHeld) {
    FakeSnapshots fake;
    fake.sizes = {{1, 100}, {2, 200}, {3, 300}, {4, 4000}, {5, 50}};
    RewindHistory h(3, 1, 1000);
    h.callbacks = fake.callbacks();
    kq::ConsoleCapture console;
    struct Step { int32_t count; uint64_t bytes; std::vector<uintptr_t> freed; };
    const Step after_capture[] = {{1, 100, {}}, {2, 300, {}}, {3, 600, {}}, {3, 4500, {1}}, {3, 4350, {1, 2}}};
    for (const Step& s : after_capture) {
        ASSERT_TRUE(h.capture());
        EXPECT_EQ(h.count(), s.count);
        EXPECT_EQ(h.bytes_held(), s.bytes);
        EXPECT_EQ(fake.freed, s.freed);
    }
    // Five writes went to slots 0, 1, 2, 0 and 1, so head is 2, the next slot to write.
    EXPECT_EQ(h.head(), 2);
    ASSERT_TRUE(h.step_back());
    EXPECT_EQ(fake.restored, ids({5}));
    // Stepping back removes id 5's 50 bytes (4350 − 50 = 4300) and moves head back to slot 1.
    EXPECT_EQ(h.bytes_held(), 4300u);
    EXPECT_EQ(h.head(), 1);
    // Capturing after a step writes the slot just emptied and the ring goes round again.
    ASSERT_TRUE(h.capture());
    // Id 6 fills slot 1, and id 7 then overwrites slot 2, which frees id 3 and leaves ids 4, 6 and
    // 7.
    ASSERT_TRUE(h.capture());
    EXPECT_EQ(h.count(), 3);
    while (h.step_back()) {
    }
    EXPECT_EQ(fake.restored, ids({5, 7, 6, 4}));
    EXPECT_EQ(h.bytes_held(), 0u);
    EXPECT_EQ(fake.bad_frees, 0);
    // The armed line came once, with the first snapshot's size.
    EXPECT_EQ(console.out(), "Rewind: history armed (3 snapshots x 0.1 KB max, interval 1 frames, window 1000 frames)\n");
}

// With no callbacks assigned, ticks still count frames. capture and step_back return false without
// disabling anything, and nothing is printed.
TEST(RewindHistory, UnboundHistoryCountsFramesButHoldsNothing) {
    RewindHistory h(240, 20, 298);
    kq::ConsoleCapture console;
    for (int i = 0; i < 100; ++i) h.tick();
    EXPECT_EQ(h.frame_counter(), 100u);
    EXPECT_EQ(h.count(), 0);
    EXPECT_FALSE(h.capture());
    EXPECT_FALSE(h.step_back());
    EXPECT_FALSE(h.disabled());
    h.clear();
    // clear resets the frame counter to 0.
    EXPECT_EQ(h.frame_counter(), 0u);
    EXPECT_EQ(console.out() + console.err(), "");
}

// Captures at frames 20, 40 and 60 give ids 1 to 3 of 2049 to 2051 bytes, and the armed line shows
// the first size as 2.0 KB.
TEST(RewindHistory, ClearFreesNewestFirstAndReArmsTheArmedLine) {
    FakeSnapshots fake;
    fake.base_size = 2048;  // sizes 2049, 2050, ...
    RewindHistory h(5, 20, 298);
    h.callbacks = fake.callbacks();
    kq::ConsoleCapture console;
    tick_to(h, 60);
    const std::string armed = "Rewind: history armed (5 snapshots x 2.0 KB max, interval 20 frames, window 298 frames)\n";
    EXPECT_EQ(console.out(), armed);
    h.clear();
    // clear frees newest first, then zeroes every counter and the byte total.
    EXPECT_EQ(fake.freed, ids({3, 2, 1}));
    EXPECT_EQ(h.frame_counter() + h.bytes_held() + static_cast<uint64_t>(h.count() + h.head() + h.since_capture()), 0u);
    EXPECT_FALSE(h.armed_reported());
    // Disabled by a failed restore: clear enables it and the next capture prints the line again.
    tick_to(h, 20);
    fake.restore_script = {false};
    EXPECT_FALSE(h.step_back());
    ASSERT_TRUE(h.disabled());
    h.clear();
    EXPECT_FALSE(h.disabled());
    console.clear();
    // After the re-enabling clear the frame counter is 0 again, so 20 more ticks make the one
    // capture that prints the armed line anew.
    tick_to(h, 20);
    EXPECT_EQ(h.count(), 1);
    EXPECT_EQ(console.out(), armed);
    EXPECT_EQ(fake.bad_frees, 0);
}

// Six captures into a capacity of 4 leave four live snapshots in each history, eight in all. Both
// destructors must free them.
TEST(SnapshotHistories, DestructionFreesEverythingHeld) {
    FakeSnapshots fake;
    {
        UndoStack undo(4);
        RewindHistory rewind(4, 1, 1000);
        undo.callbacks = rewind.callbacks = fake.callbacks();
        kq::ConsoleCapture console;
        for (int i = 0; i < 6; ++i) {
            undo.capture();
            rewind.tick();
        }
        EXPECT_EQ(fake.live.size(), 8u);
    }
    EXPECT_TRUE(fake.live.empty());
    EXPECT_EQ(fake.bad_frees, 0);
}

}  // namespace
