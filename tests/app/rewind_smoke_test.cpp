#include "app/rewind_smoke.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console.h"
#include "core/snapshot_history.h"
#include "fake_snapshots.h"

using kqtest::FakeSnapshots;

namespace {

// Passes of `frames_per_pass` frames each until `last_frame`, as the loop runs them: the
// history ticks per frame, then the self-test, then the stop check.
struct SmokeRun {
    std::string out;
    uint64_t ended_at = 0;  // 0: never ended
    int32_t restored = 0;
};

SmokeRun run_smoke(bool enabled, bool bound, uint64_t frames_per_pass, uint64_t last_frame) {
    FakeSnapshots fake;
    fake.base_size = 10000;
    RewindHistory history(240, 20, 298);
    if (bound) history.callbacks = fake.callbacks();
    RewindSmokeTest smoke(enabled);
    kq::ConsoleCapture console;
    SmokeRun r;
    uint64_t frame = 0;
    while (frame < last_frame) {
        for (uint64_t i = 0; i < frames_per_pass; ++i, ++frame) history.tick();
        smoke.after_pass(frame, history);
        if (smoke.finished(frame)) {
            r.ended_at = frame;
            break;
        }
    }
    // The self-test's lines only (not the history's armed line).
    const std::string out = console.out();
    for (size_t at = 0; at < out.size();) {
        const size_t end = out.find('\n', at) + 1;
        if (out.compare(at, 13, "rewind smoke:") == 0) r.out += out.substr(at, end - at);
        at = end;
    }
    r.restored = smoke.restored();
    EXPECT_EQ(fake.bad_frees, 0);
    return r;
}

TEST(RewindSmoke, RunsOnceAtFrame120AndEndsTheRunAt150) {
    const SmokeRun r = run_smoke(true, true, 1, 1000);
    // Snapshots of frames 20 ... 120: two restored, four left of 10,00x bytes each.
    EXPECT_EQ(r.out, "rewind smoke: restored 2/2 snapshots, ring size 4, held 39 KB\n");
    EXPECT_EQ(r.ended_at, 150u);
    EXPECT_EQ(r.restored, 2);
}

TEST(RewindSmoke, BurstThatPassesBothMarksEndsInThatPass) {
    const SmokeRun r = run_smoke(true, true, 128, 1000);
    EXPECT_EQ(r.out, "rewind smoke: restored 2/2 snapshots, ring size 4, held 39 KB\n");
    EXPECT_EQ(r.ended_at, 128u + 128u);  // ran at 128 (< 150), ended at 256
}

TEST(RewindSmoke, WithoutHistoryItReportsEveryPassAndNeverEnds) {
    const SmokeRun r = run_smoke(true, false, 1, 125);
    std::string expected;
    for (int f = 120; f <= 125; ++f) expected += "rewind smoke: restored 0/2 snapshots, ring size 0, held 0 KB\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.ended_at, 0u);
}

TEST(RewindSmoke, OffOrBeforeFrame120ItDoesNothing) {
    EXPECT_EQ(run_smoke(false, true, 1, 1000).out, "");
    EXPECT_EQ(run_smoke(false, true, 1, 1000).ended_at, 0u);
    // A run limited to 100 frames never reaches the test.
    EXPECT_EQ(run_smoke(true, true, 1, 100).out, "");
}

TEST(RewindSmoke, OneSnapshotIsEnoughToEnd) {
    FakeSnapshots fake;
    RewindHistory history(240, 20, 298);
    history.callbacks = fake.callbacks();
    kq::ConsoleCapture console;
    ASSERT_TRUE(history.capture());
    console.clear();
    RewindSmokeTest smoke(true);
    smoke.after_pass(140, history);
    smoke.after_pass(141, history);
    EXPECT_EQ(console.out(), "rewind smoke: restored 1/2 snapshots, ring size 0, held 0 KB\n");
    EXPECT_FALSE(smoke.finished(149));
    EXPECT_TRUE(smoke.finished(150));
}

}  // namespace
