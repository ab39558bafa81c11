// Axis steering: deadband, the press / block rhythm, reversals, centre pushes and clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nav/steering.h"
#include "nav_fixtures.h"

namespace {

using namespace navtest::keys;

// The expected bands are half the step rounded down with a floor of 2, and 8 while no positive
// step is measured: 7 gives 3, 1 gives 2, -4 gives 8.
TEST(Steering, DeadbandFollowsTheMeasuredStep) {
    const std::vector<std::pair<int, int>> cases = {{0, 8}, {-4, 8}, {1, 2}, {5, 2}, {6, 3}, {7, 3}, {16, 8}, {40, 20}};
    Steering s;
    for (const auto& [step, band] : cases) {
        AxisSteer axis;
        axis.step = step;
        EXPECT_EQ(s.deadband(axis), band) << "step " << step;
    }
}

TEST(Steering, ErrorAtTheDeadbandIsIdleOneMorePixelPresses) {
    for (int sign : {1, -1}) {
        Steering s;
        AxisSteer& axis = s.x;
        axis.phase = SteerPhase::Pressing;
        axis.held_key = kRight;
        // A fresh Steering has step 0, so the deadband is 8 and an error of exactly 8 counts as
        // arrived: for either sign the held key is dropped and the axis goes Idle.
        EXPECT_EQ(s.update_axis(axis, 8 * sign, 0, 0, kRight, kLeft), 0);
        EXPECT_EQ(axis.phase, SteerPhase::Idle);
        EXPECT_EQ(axis.held_key, 0);
        // One pixel more presses again, with the key chosen by the error's sign: kRight for 9,
        // kLeft for -9.
        EXPECT_EQ(s.update_axis(axis, 9 * sign, 0, 0, kRight, kLeft), sign > 0 ? kRight : kLeft);
        EXPECT_EQ(axis.phase, SteerPhase::Pressing);
    }
}

TEST(Steering, PressThatMovesNothingBlocksForThirtyCalls) {
    Steering s;
    std::string pattern;  // one letter per call: R pressed, . nothing
    std::vector<SteerPhase> phases;
    for (int call = 1; call <= 40; ++call) {
        // The error, position and target never change, so every press is seen as moving nothing.
        const uint16_t key = s.update_axis(s.x, 40, 100, 140, kRight, kLeft);
        pattern += key == kRight ? 'R' : key == 0 ? '.' : '?';
        phases.push_back(s.x.phase);
    }
    // Calls 1 to 8 press and call 9 enters Blocked; calls 9 to 38 are the thirty blocked calls,
    // call 39 is Idle and still sends nothing, and call 40 presses afresh.
    EXPECT_EQ(pattern, std::string(8, 'R') + std::string(31, '.') + "R");
    EXPECT_EQ(phases[8], SteerPhase::Blocked) << "call 9";
    EXPECT_EQ(phases[37], SteerPhase::Blocked) << "call 38";
    EXPECT_EQ(phases[38], SteerPhase::Idle) << "call 39";
    EXPECT_EQ(phases[39], SteerPhase::Pressing) << "call 40";
}

TEST(Steering, SteadyWalkPressesReleasesAndMeasuresTheStep) {
    Steering s;
    int cursor = 0;
    const int target = 64;
    std::string pattern;
    for (int call = 0; call < 12; ++call) {
        // The position changes only after a press, by one 16-pixel tile, and the error is
        // recomputed from it on each call.
        const uint16_t key = s.update_axis(s.x, target - cursor, cursor, target, kRight, kLeft);
        pattern += key == kRight ? 'R' : '.';
        if (key == kRight) cursor += 16;  // the game moves one tile per press
    }
    // Press, see the move (release), end the release, press again ... until within the deadband.
    EXPECT_EQ(pattern, "R..R..R..R..");
    // Four presses of 16 cover the 64 pixels, and the 16-pixel moves set step to 16, which halves
    // to a deadband of 8.
    EXPECT_EQ(s.x.step, 16);
    EXPECT_EQ(s.deadband(s.x), 8);
    EXPECT_EQ(cursor, 64);
}

TEST(Steering, BlockedAxisTurnsAtOnceWhenTheErrorFlips) {
    Steering s;
    for (int call = 0; call < 9; ++call) s.update_axis(s.x, 40, 0, 40, kRight, kLeft);
    ASSERT_EQ(s.x.phase, SteerPhase::Blocked);
    // The error flips from 40 to -40, so the opposite key is pressed on this very call instead of
    // waiting out the block.
    EXPECT_EQ(s.update_axis(s.x, -40, 0, -40, kRight, kLeft), kLeft);
    EXPECT_EQ(s.x.phase, SteerPhase::Pressing);
    EXPECT_TRUE(s.x.tracking_reversals) << "a reversal starts tracking";
}

// Drives one axis through reversals with the given errors (target fixed at 0, position = -error).
std::vector<uint16_t> reverse_through(Steering& s, const std::vector<int>& errors) {
    std::vector<uint16_t> keys;
    // Position is -e, so the error passed, target 0 minus position, equals e.
    for (int e : errors) keys.push_back(s.update_axis(s.x, e, -e, 0, kRight, kLeft));
    return keys;
}

TEST(Steering, OvershootingWithoutGettingCloserBlocksOnTheFourthReversal) {
    Steering s;
    const auto keys = reverse_through(s, {20, -20, 20, -20, 20});
    // Press, then reversals 1 (starts tracking), 2 (count 1), 3 (count 2), 4 (blocked).
    EXPECT_EQ(keys, (std::vector<uint16_t>{kRight, kLeft, kRight, kLeft, 0}));
    // The fifth error still flips sign, but the call that enters the block sends nothing.
    EXPECT_EQ(s.x.phase, SteerPhase::Blocked);
    EXPECT_EQ(s.x.held_key, kRight) << "blocked on the new key";
    // The fourth reversal raises the count to 3, the point at which the axis blocks.
    EXPECT_EQ(s.x.reversals, 3);
}

TEST(Steering, ReversalsThatGetCloserNeverBlock) {
    Steering s;
    // Each error is 2 smaller than the one before, so every reversal gets closer and the count
    // never builds up.
    const auto keys = reverse_through(s, {30, -28, 26, -24, 22, -20, 18});
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_NE(keys[i], 0) << "call " << i + 1;
    EXPECT_EQ(s.x.reversals, 0);
}

TEST(Steering, TargetJumpBeyondTheDeadbandForgetsReversals) {
    Steering s;
    reverse_through(s, {20, -20, 20, -20});  // reversals now 2: the next one would block
    ASSERT_EQ(s.x.reversals, 2);
    // The target moves by 9 (> deadband 8): tracking restarts instead of blocking.
    EXPECT_EQ(s.update_axis(s.x, 20, -11, 9, kRight, kLeft), kRight);
    EXPECT_EQ(s.x.reversals, 0);
    EXPECT_TRUE(s.x.tracking_reversals);
    // A move of exactly the deadband keeps the count.
    Steering t;
    reverse_through(t, {20, -20, 20, -20});
    // Here the target moves from 0 to 8, so this call counts as the fourth reversal and blocks.
    EXPECT_EQ(t.update_axis(t.x, 20, -12, 8, kRight, kLeft), 0);
    EXPECT_EQ(t.x.phase, SteerPhase::Blocked);
}

// Armed and steerable, with every other field left at its default.
SteerRequest armed_request() {
    SteerRequest r;
    r.armed = true;
    r.steerable = true;
    return r;
}

TEST(Steering, CentrePushEveryTenthCallWithoutACursor) {
    struct Case {
        int x, y;
        GbaKeys push;
    };
    const std::vector<Case> cases = {
        {200, 90, kRight}, {130, 10, kUp}, {120, 80, kRight}, {40, 80, kLeft},
        {120, 150, kDown}, {50, 10, kLeft} /* tie goes horizontal */};
    for (const Case& c : cases) {
        Steering s;
        SteerRequest r = armed_request();
        r.target_x = c.x;
        r.target_y = c.y;
        r.click_b = 1;
        for (int call = 1; call <= 9; ++call) ASSERT_EQ(s.compute_keys(r), kB) << "call " << call;
        // The first nine calls send only the held B; the tenth adds one direction key towards the
        // target and resets fallback_count to 0.
        EXPECT_EQ(s.compute_keys(r), kB | c.push) << c.x << "," << c.y;
        EXPECT_EQ(s.fallback_count, 0);
        EXPECT_EQ(s.compute_keys(r), kB) << "the count starts again";
    }
}

TEST(Steering, HandHeldDpadAndDisarmedPointerClearTheAxes) {
    Steering s;
    SteerRequest r = armed_request();
    for (int call = 0; call < 4; ++call) s.compute_keys(r);  // no cursor: count 4
    r.has_cursor = true;
    r.target_x = 100;
    s.compute_keys(r);
    ASSERT_EQ(s.x.phase, SteerPhase::Pressing);
    // A known nonzero count, so the hand-held call can be seen to keep it and the disarmed call to
    // clear it.
    s.fallback_count = 4;

    SteerRequest by_hand = r;
    by_hand.user_dpad = kUp;
    by_hand.click_a = 1;
    // Only the click comes back; the user's own kUp is not part of the result.
    EXPECT_EQ(s.compute_keys(by_hand), kA);
    EXPECT_EQ(s.x.phase, SteerPhase::Idle);
    EXPECT_EQ(s.x.last_target, 0);
    EXPECT_EQ(s.fallback_count, 4) << "kept while the user steers";

    s.compute_keys(r);
    SteerRequest disarmed = r;
    disarmed.armed = false;
    EXPECT_EQ(s.compute_keys(disarmed), 0);
    EXPECT_EQ(s.x.phase, SteerPhase::Idle);
    EXPECT_EQ(s.fallback_count, 0);

    SteerRequest locked = r;
    locked.steerable = false;
    locked.click_a = locked.click_b = 1;
    // A context that is not steerable still passes the clicks through but adds no direction key.
    EXPECT_EQ(s.compute_keys(locked), kA | kB);
}

TEST(Steering, BothAxesWithScrollAsMovement) {
    Steering s;
    SteerRequest r = armed_request();
    r.has_cursor = true;
    r.cursor_x = 100;
    r.cursor_y = 100;
    r.target_x = 160;
    r.target_y = 20;
    r.click_a = 1;
    r.click_b = 1;
    // With the cursor at 100,100 and the target at 160,20, x presses right and y presses up,
    // beside both clicks.
    EXPECT_EQ(s.compute_keys(r), kA | kB | kRight | kUp);
    // The sprite stays where it is on screen but the map scrolled: that is a move on x.
    r.scroll_x = 16;
    r.click_a = r.click_b = 0;
    // Only kUp remains: the scroll of 16 counts as the x move, so x releases and records step 16,
    // while y has not moved and keeps pressing.
    EXPECT_EQ(s.compute_keys(r), kUp);
    EXPECT_EQ(s.x.phase, SteerPhase::Releasing);
    EXPECT_EQ(s.x.step, 16);
    EXPECT_EQ(s.y.phase, SteerPhase::Pressing);
}

TEST(Steering, PhaseNames) {
    EXPECT_STREQ(steer_phase_name(SteerPhase::Idle), "Idle");
    EXPECT_STREQ(steer_phase_name(SteerPhase::Pressing), "Pressing");
    EXPECT_STREQ(steer_phase_name(SteerPhase::Releasing), "Releasing");
    EXPECT_STREQ(steer_phase_name(SteerPhase::Blocked), "Blocked");
    // An out-of-range phase, here 4, is named "?".
    EXPECT_STREQ(steer_phase_name(static_cast<SteerPhase>(4)), "?");
}

}  // namespace
