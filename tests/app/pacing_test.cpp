/*
 * Tests the frame pacing helpers with a fake clock and timer: pace_to_deadline sleeps on the timer
 * until a margin before the deadline and spins the rest, update_vsync_mode switches mode with
 * hysteresis, audio_rate_for scales the rate to the display, and PerfReport returns a summary
 * every 120 passes. FakeTime's clock advances only when pacing spins or the fake timer waits, so
 * all the time a pass takes is accounted for.
 */
#include "app/pacing.h"

#include <gtest/gtest.h>
#include <sstream>

#include "platform/waitable_timer.h"

namespace {

// A clock that moves only when read during a spin or when the fake timer fires.
struct FakeTime {
    // Starts far from zero so that a deadline 3 ms in the past does not wrap around.
    uint64_t now = 1000000000;
    uint64_t spin_step = 1000;
    int spins = 0;
    PacingClock clock() {
        // The first function reads the time; the second is one spin, counted and worth spin_step
        // nanoseconds.
        return {[this] { return now; }, [this] {
                    ++spins;
                    now += spin_step;
                }};
    }
};

// Records each armed length; wait advances the clock by the last one, as if the sleep took exactly
// that long.
struct FakeTimer : kqp::WaitableTimer {
    FakeTime& time;
    bool arm_ok = true;
    std::vector<int64_t> armed;
    int waits = 0;
    int64_t pending = 0;
    explicit FakeTimer(FakeTime& t) : time(t) {}
    bool arm_ns(int64_t ns) override {
        armed.push_back(ns);
        pending = ns;
        return arm_ok;
    }
    void wait() override {
        ++waits;
        time.now += static_cast<uint64_t>(pending);
    }
};

TEST(Pacing, TimerThenSpinUpToTheDeadline) {
    // The cases show a margin of 400000 ns: the timer is armed for the remaining time minus that
    // margin, and only when at least 100 ns are left.
    struct Case { uint64_t remaining; bool has_timer; bool arm_ok; std::vector<int64_t> armed; int waits; };
    const Case cases[] = {
        {5000000, true, true, {4600000}, 1},   // 5 ms: timer for 4.6 ms, spin the rest
        {1300000, true, true, {900000}, 1},    // 1.3 ms: timer for 0.9 ms
        {300000, true, true, {}, 0},         // 0.3 ms: pure spin
        {400000, true, true, {}, 0},         // exactly the margin: no timer
        {400001, true, true, {}, 0},         // r = 1 ns < 100 ns: no timer
        {400100, true, true, {100}, 1},      // r = 100 ns: the shortest timer
        {5000000, true, false, {4600000}, 0},  // arming failed: no wait, spin
        {5000000, false, true, {}, 0},       // no timer at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        FakeTime t;
        FakeTimer timer(t);
        timer.arm_ok = c.arm_ok;
        const uint64_t deadline = t.now + c.remaining;
        const uint64_t next = pace_to_deadline(deadline, false, t.clock(), c.has_timer ? &timer : nullptr);
        EXPECT_EQ(next, deadline + kFramePeriodNs);
        // The timer brings the clock exactly to the margin, then spins of 1000 ns stop at the
        // first reading at or past the deadline, so the overshoot stays under one step.
        EXPECT_GE(t.now, deadline);
        EXPECT_LT(t.now, deadline + t.spin_step);
        EXPECT_EQ(timer.armed, c.armed);
        EXPECT_EQ(timer.waits, c.waits);
    }
}

TEST(Pacing, LateSkippedOrVsyncPassesRestartFromNow) {
    for (bool skip : {true, false}) {
        FakeTime t;
        FakeTimer timer(t);
        // A skipped pass with time left and a pass 3 ms late both restart from now, with no timer
        // and no spin.
        const uint64_t deadline = skip ? t.now + 5000000 : t.now - 3000000;
        const uint64_t start = t.now;
        EXPECT_EQ(pace_to_deadline(deadline, skip, t.clock(), &timer), start + kFramePeriodNs);
        EXPECT_TRUE(timer.armed.empty());
        EXPECT_EQ(t.spins, 0);
    }
}

// Each real wait adds one to the counter, capped at 240, and each other pass takes one away down
// to 0; the mode turns on above 119 and off only at 0. With a display rate of 0.0 the counter
// still climbs but the mode stays off.
TEST(VsyncMode, HysteresisOverRealWaits) {
    VsyncState s;
    for (int i = 0; i < 119; ++i) update_vsync_mode(s, true, 60.0);
    EXPECT_EQ(s.counter, 119);
    EXPECT_FALSE(s.mode);
    update_vsync_mode(s, true, 60.0);
    EXPECT_TRUE(s.mode);  // 120 > 119
    for (int i = 0; i < 200; ++i) update_vsync_mode(s, true, 60.0);
    EXPECT_EQ(s.counter, 240);  // capped
    for (int i = 0; i < 239; ++i) update_vsync_mode(s, false, 60.0);
    EXPECT_TRUE(s.mode);
    update_vsync_mode(s, false, 60.0);
    EXPECT_EQ(s.counter, 0);
    EXPECT_FALSE(s.mode);
    update_vsync_mode(s, false, 60.0);
    EXPECT_EQ(s.counter, 0);

    VsyncState unknown;
    for (int i = 0; i < 300; ++i) update_vsync_mode(unknown, true, 0.0);
    EXPECT_EQ(unknown.counter, 240);
    EXPECT_FALSE(unknown.mode);
}

TEST(VsyncMode, AudioRateFollowsTheDisplayOnlyInVsyncMode) {
    EXPECT_EQ(audio_rate_for(32768, false, 60.0), 32768u);
    EXPECT_EQ(audio_rate_for(32768, true, 60.0), 32918u);  // 32768 x 60 / 59.7275 = 32917.5
    EXPECT_EQ(audio_rate_for(32768, true, 144.0), 79002u);
    EXPECT_EQ(audio_rate_for(0, true, 60.0), 0u);
}

TEST(PerfReport, PrintsEvery120PassesAndResets) {
    PerfReport perf;
    uint64_t now = 5000000000;
    std::string report;
    for (int pass = 0; pass < 120; ++pass) {
        perf.begin_pass(now);
        now += 1000000;
        perf.stamp(PerfReport::Events, now);
        now += 2000000;
        perf.stamp(PerfReport::Emu, now);
        now += (pass == 7 ? 20000000 : 500000);  // one late pass
        perf.render_stamp(now);
        now += 13242706;
        report = perf.pace_stamp(now, 1234);
        if (pass < 119) {
            ASSERT_EQ(report, "") << pass;
        }
    }
    std::istringstream lines(report);
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first.rfind("[perf] 120 frames | ACHIEVED ", 0), 0u) << first;
    // Work is events plus emu plus render, 3.5 ms in each pass and 23 ms in pass 7, so the average
    // is (119 x 3.5 + 23) / 120 = 3.6625 ms, printed as 3.66, and that one pass counts as late.
    EXPECT_NE(first.find(" | queued 1234 | work avg 3.66 ms peak 23.00 ms | late 1"), std::string::npos) << first;
    std::vector<std::string> rest;
    for (std::string l; std::getline(lines, l);) rest.push_back(l);
    ASSERT_EQ(rest.size(), 10u);
    EXPECT_EQ(rest[0], "[perf]   events   avg  1.000 ms  peak   1.000 ms");
    EXPECT_EQ(rest[2], "[perf]   emu      avg  2.000 ms  peak   2.000 ms");
    EXPECT_EQ(rest[9].rfind("[perf]   pace     avg 13.243 ms", 0), 0u) << rest[9];

    perf.begin_pass(now);
    perf.render_stamp(now + 1);
    EXPECT_EQ(perf.pace_stamp(now + 2, 0), "");  // counting starts again
}

}  // namespace
