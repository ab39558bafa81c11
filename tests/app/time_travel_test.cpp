/*
 * Drives TimeTravel::pass one pass at a time with the held and tap inputs against a RewindHistory
 * backed by FakeSnapshots. Each pass records whether it stepped back and whether it went straight
 * to presentation, and the console lines are compared at the end. From the cases, holding steps on
 * the first held pass and then every third pass, a tap steps on its own pass, and every step
 * removes exactly one snapshot. A second test checks how many frames run_fast_forward_burst runs
 * against a scripted clock and that each one ticks the history.
 */
#include "app/time_travel.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/snapshot_history.h"
#include "fake_snapshots.h"

using kqtest::FakeSnapshots;

namespace {

// Passes are written one character each: H held, T menu tap, B both, . neither.
// Results: S stepped (else .), P straight to presentation (else .).
struct HoldCase {
    // Used as the test name through PrintTo and the name generator.
    const char* name;
    int snapshots;  // held before the first pass
    bool disabled;  // history disabled by a failed restore before the first pass
    std::string passes;
    std::string stepped;
    std::string presentation;
    std::string out;
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class TimeTravelPasses : public ::testing::TestWithParam<HoldCase> {};

TEST_P(TimeTravelPasses, StepsAndLines) {
    const HoldCase& c = GetParam();
    FakeSnapshots fake;
    RewindHistory history(20, 20, 100000);
    history.callbacks = fake.callbacks();
    kq::ConsoleCapture console;
    // One capture, then a scripted failed restore through step_back, disables the history before
    // any pass.
    if (c.disabled) {
        history.capture();
        fake.restore_script = {false};
        history.step_back();
        ASSERT_TRUE(history.disabled());
    }
    for (int i = 0; i < c.snapshots; ++i) ASSERT_TRUE(history.capture());
    // Clears the set-up lines so only the passes' own output is compared.
    console.clear();

    TimeTravel travel;
    std::string stepped, presentation;
    for (char p : c.passes) {
        // Depth before the pass, used to check that a step removes one snapshot and that no other
        // pass changes the count.
        const int32_t depth = history.count();
        const TimeTravelResult r = travel.pass(p == 'H' || p == 'B', p == 'T' || p == 'B', history);
        stepped += r.stepped ? 'S' : '.';
        presentation += r.to_presentation ? 'P' : '.';
        EXPECT_EQ(history.count(), depth - (r.stepped ? 1 : 0));
    }
    EXPECT_EQ(stepped, c.stepped);
    EXPECT_EQ(presentation, c.presentation);
    EXPECT_EQ(console.out(), c.out);
    EXPECT_EQ(console.err(), "");
}

// With a steady hold the steps fall at passes 1, 4 and 7. Release prints "resumed play" only after
// a hold; a tap does not. An empty or disabled history still prints the entry line but never
// steps, and only the empty one explains why.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeTravelPasses,
    ::testing::Values(
        HoldCase{"HeldNinePasses", 10, false, "HHHHHHHHH..", "S..S..S....", "PPPPPPPPP..",
                 "Time travel: rewinding (history depth 10)\nTime travel: resumed play\n"},
        HoldCase{"TwoTapsInARow", 10, false, "TT.", "SS.", "PP.",
                 "Time travel: rewinding (history depth 10)\nTime travel: rewinding (history depth 9)\n"},
        HoldCase{"TapWithEmptyHistory", 0, false, "T", ".", ".",
                 "Time travel: rewinding (history depth 0)\nRewind: no history yet - keep playing to build some.\n"},
        HoldCase{"HeldWithEmptyHistory", 0, false, "HHHH.", ".....", "PPPP.",
                 "Time travel: rewinding (history depth 0)\nTime travel: resumed play\n"},
        // A tap in the pass right after release steps without a line; holding again enters anew.
        HoldCase{"TapJustAfterRelease", 10, false, "HTH", "SSS", "PPP",
                 "Time travel: rewinding (history depth 10)\nTime travel: rewinding (history depth 8)\n"},
        HoldCase{"BothWhileHeld", 10, false, "HBHHH", "SS..S", "PPPPP",
                 "Time travel: rewinding (history depth 10)\n"},
        HoldCase{"TapWithDisabledHistoryIsSilent", 0, true, "T", ".", ".",
                 "Time travel: rewinding (history depth 0)\n"},
        HoldCase{"HistoryRunsOutWhileHeld", 2, false, "HHHHHHH", "S..S...", "PPPPPPP",
                 "Time travel: rewinding (history depth 2)\n"},
        HoldCase{"ReleaseRestartsThePattern", 10, false, "HH.HHH", "S..S..", "PP.PPP",
                 "Time travel: rewinding (history depth 10)\nTime travel: resumed play\n"
                 "Time travel: rewinding (history depth 9)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Burst length against a clock that advances by `step_ns` at every reading.
TEST(FastForwardBurst, LengthFollowsTheClockAndEveryFrameTicksTheHistory) {
    // The clock moves by step_ns at every reading. With step 0 the burst stops at its cap of 128
    // frames. 11999999 gives one frame more than 12000000, so the limit sits right at that
    // boundary.
    struct Case { uint64_t step_ns; int32_t frames; };
    const Case cases[] = {{0, 128}, {20000000, 24}, {400000, 53}, {11999999, 24 + 1}, {12000000, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step_ns);
        FakeSnapshots fake;
        RewindHistory history(240, 20, 100000);
        history.callbacks = fake.callbacks();
        kq::ConsoleCapture console;
        uint64_t clock = 1000;
        std::vector<int32_t> frames;
        uint64_t frame_counter = 7;
        // The frame callback receives 1-based indices. The clock lambda advances before returning,
        // so even the first reading has moved.
        const int32_t n = run_fast_forward_burst([&](int32_t i) { frames.push_back(i); },
                                                 [&] { return clock += c.step_ns; }, history, frame_counter);
        EXPECT_EQ(n, c.frames);
        ASSERT_EQ(frames.size(), static_cast<size_t>(c.frames));
        for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], static_cast<int32_t>(i + 1));
        // The caller's counter starts at 7 and gains one per frame. The history captures every 20
        // ticks, so 53 frames leave 2 snapshots.
        EXPECT_EQ(frame_counter, 7u + static_cast<uint64_t>(c.frames));
        EXPECT_EQ(history.frame_counter(), static_cast<uint64_t>(c.frames));
        EXPECT_EQ(history.count(), c.frames / 20);
    }
}

}  // namespace
