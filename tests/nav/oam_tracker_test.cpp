// The OAM cursor tracker: scoring moves against the held D-pad, locking, verifying and letting go.
#include <gtest/gtest.h>

#include <vector>

#include "fake_probe.h"
#include "nav/oam_tracker.h"
#include "nav_fixtures.h"

namespace {

using namespace navtest::keys;

// Each step passes the probe's raw OAM bytes to the tracker together with the held keys. OAM
// starts with every entry disabled.
class Tracker : public ::testing::Test {
protected:
    void SetUp() override { navtest::blank_oam(probe_); }
    OamMatch step(GbaKeys held) { return tracker_.step(probe_.oam_bytes.data(), held); }
    void sprite(int index, int x, int y, int tile = 4, int palette = 1) {
        navtest::put_sprite(probe_, index, x, y, tile, palette);
    }
    // Finds a used slot by its (tile, palette) pair, or returns null when that pair was never
    // scored.
    const SignatureSlot* slot_of(int tile, int palette) const {
        for (const SignatureSlot& s : tracker_.slots)
            if (s.used && s.tile == tile && s.palette == palette) return &s;
        return nullptr;
    }
    int used_slots() const {
        int n = 0;
        for (const SignatureSlot& s : tracker_.slots) n += s.used;
        return n;
    }
    // Locks on entry 5 (tile 4, palette 1) by moving it right `moves` times with Right held.
    void lock_by_learning(int moves) {
        // The first step only takes the snapshot. Each later 8-pixel move with Right held scores
        // one point, and the third move locks.
        sprite(5, 40, 60);
        step(kRight);
        for (int m = 1; m <= moves; ++m) {
            sprite(5, 40 + 8 * m, 60);
            step(kRight);
        }
        // An ASSERT in a void helper returns only from the helper, and gtest then fails the
        // calling test.
        ASSERT_TRUE(tracker_.locked);
    }
    void hide_and_step(int steps) {
        navtest::hide_sprite(probe_, 5);
        for (int i = 0; i < steps; ++i) step(0);
    }

    kqtest::FakeProbe probe_;
    OamTracker tracker_;
};

// With no earlier snapshot nothing can be scored. The match keeps its defaults: index 128, which
// means none, and width 8.
TEST_F(Tracker, FirstStepOnlyTakesTheSnapshot) {
    sprite(5, 40, 60);
    const OamMatch m = step(kRight);
    EXPECT_FALSE(m.found);
    EXPECT_EQ(m.oam_index, 128u);
    EXPECT_EQ(m.width, 8);
    EXPECT_EQ(used_slots(), 0);
    EXPECT_TRUE(tracker_.has_snapshot);
}

// Only moves of 4 to 32 pixels on an axis are judged. A move in the held direction gives +1 and a
// move against it gives -1. Right and Left held together, a direction that is not held, or no key
// at all take no slot. A diagonal move in the held direction with Up not held gives +1, while one
// that goes with Right and against Down gives no slot.
TEST_F(Tracker, OnlyMovesOfFourToThirtyTwoPixelsScore) {
    struct Case {
        int dx, dy;
        GbaKeys held;
        int score;  // 0 = not scored (no slot taken)
    };
    const std::vector<Case> cases = {
        {3, 0, kRight, 0},   {4, 0, kRight, 1},   {32, 0, kRight, 1},  {33, 0, kRight, 0},
        {-8, 0, kRight, -1}, {-4, 0, kLeft, 1},   {0, 8, kDown, 1},    {0, -8, kDown, -1},
        {0, -32, kUp, 1},    {0, 33, kUp, 0},     {8, 0, kRight | kLeft, 0},
        {8, -8, kRight, 1} /* with only: Up not held */, {8, -8, kRight | kDown, 0} /* with and against */,
        {8, 0, kUp, 0} /* neither */, {8, 0, 0, 0} /* nothing held: no learning */,
    };
    for (const Case& c : cases) {
        tracker_.reset();
        sprite(5, 100, 80);
        step(c.held);
        sprite(5, 100 + c.dx, 80 + c.dy);
        step(c.held);
        const SignatureSlot* s = slot_of(4, 1);
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy << " held " << c.held);
        if (c.score == 0) {
            EXPECT_EQ(s, nullptr);
        } else {
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->score, c.score);
        }
    }
}

// Entry 0 uses the same pair but never moves. Entry 2 moves left against the held Right and ends
// at -3. Entry 5 locks on its third move at 40 + 3 x 8 = 64, and size 1 gives 16x16.
TEST_F(Tracker, LocksOnTheThirdMoveWithTheHeldDirection) {
    sprite(0, 10, 10);               // same pair, never moves
    sprite(2, 200, 100, 9, 2);       // another pair, moving the wrong way
    sprite(5, 40, 60);
    step(kRight);
    for (int m = 1; m <= 3; ++m) {
        sprite(2, 200 - 8 * m, 100, 9, 2);
        sprite(5, 40 + 8 * m, 60);
        const OamMatch r = step(kRight);
        EXPECT_EQ(tracker_.locked, m == 3) << "move " << m;
        EXPECT_EQ(r.found, m == 3);
        if (m == 3) {
            EXPECT_EQ(r.oam_index, 5u);
            EXPECT_EQ(r.x, 64);
            EXPECT_EQ(r.y, 60);
            EXPECT_EQ(r.width, 16);
            EXPECT_EQ(r.height, 16);
        }
    }
    EXPECT_EQ(tracker_.sig_tile, 4);
    EXPECT_EQ(tracker_.sig_palette, 1);
    EXPECT_EQ(tracker_.last_index, 5u);
    EXPECT_EQ(slot_of(9, 2)->score, -3);
}

// Tiles 0 to 31 fill all 32 slots, so the 33rd pair (tile 32) is not stored and find_slot finds
// nothing for it.
TEST_F(Tracker, ThirtyThirdPairFindsNoSlot) {
    for (int i = 0; i < 33; ++i) sprite(i, 0, 10 + i % 100, i, 1);
    step(kRight);
    for (int i = 0; i < 33; ++i) sprite(i, 8, 10 + i % 100, i, 1);
    step(kRight);
    EXPECT_EQ(used_slots(), 32);
    EXPECT_NE(slot_of(31, 1), nullptr);
    EXPECT_EQ(slot_of(32, 1), nullptr);
    EXPECT_EQ(tracker_.find_slot(32, 1), nullptr);
    EXPECT_EQ(tracker_.find_slot(0, 1), slot_of(0, 1));
}

// Steps with Right held until the tracker unlocks; the 1-based step of the unlock, or 0.
struct UnlockCase {
    const char* what;
    int extra_with_moves;  // moves with the direction after the lock (raising the score)
    int dx;                // per step once the test starts
    int expected_step;
};

// Moves against Right drop a lock taken after three moves on step 3, but one taken after nine
// moves only on step 6. A still sprite is dropped on step 12, and moves with Right never drop the
// lock within 14 steps.
TEST_F(Tracker, LockedSpriteThatStopsRespondingIsDropped) {
    const std::vector<UnlockCase> cases = {
        {"stays still: one point per step", 0, 0, 12},
        {"moves against, high score: two points per step", 6, -8, 6},
        {"moves against, score falls to 0 first", 0, -8, 3},
        {"moves with: never", 0, 8, 0},
    };
    for (const UnlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        tracker_.reset();
        lock_by_learning(3 + c.extra_with_moves);
        // Entry 5 starts where lock_by_learning left it.
        int x = 40 + 8 * (3 + c.extra_with_moves);
        int unlocked_at = 0;
        for (int s = 1; s <= 14 && unlocked_at == 0; ++s) {
            x += c.dx;
            if (x > 230) x = 40;  // keep on screen; a jump back is beyond 32 pixels and not judged
            sprite(5, x, 60);
            step(kRight);
            if (!tracker_.locked) unlocked_at = s;
        }
        EXPECT_EQ(unlocked_at, c.expected_step);
    }
}

// lock_signature(-1, 1) locks on palette 1 with any tile. Six moves against Right unlock it, and
// the unlock resets the signature to -1, -1 and frees every slot.
TEST_F(Tracker, ImposedWildcardSignatureUnlocksOnlyThroughVerify) {
    sprite(5, 120, 60);
    tracker_.lock_signature(-1, 1);
    ASSERT_TRUE(tracker_.locked);
    ASSERT_TRUE(step(kRight).found);  // found by scanning: last_index set
    EXPECT_EQ(tracker_.last_index, 5u);
    for (int s = 1; s <= 6; ++s) {
        sprite(5, 120 - 8 * s, 60);
        step(kRight);
        EXPECT_EQ(tracker_.locked, s < 6) << "step " << s;
    }
    EXPECT_EQ(tracker_.sig_tile, -1);
    EXPECT_EQ(tracker_.sig_palette, -1);
    EXPECT_EQ(used_slots(), 0) << "unlocking clears the slots";
}

// Each step without a match adds a miss, and a match sets the count back to 0. The 60th miss in a
// row unlocks, clears the count and sets last_index back to 128.
TEST_F(Tracker, VanishedSpriteIsDroppedOnTheSixtiethMiss) {
    tracker_.lock_signature(4, 1);
    hide_and_step(59);
    EXPECT_TRUE(tracker_.locked);
    EXPECT_EQ(tracker_.misses, 59);
    sprite(5, 40, 60);
    EXPECT_TRUE(step(0).found);
    EXPECT_EQ(tracker_.misses, 0);
    hide_and_step(59);
    EXPECT_TRUE(tracker_.locked);
    hide_and_step(1);
    EXPECT_FALSE(tracker_.locked);
    EXPECT_EQ(tracker_.misses, 0);
    EXPECT_EQ(tracker_.last_index, 128u);
}

// An imposed signature matches the first usable entry in index order and keeps that entry while it
// still matches, even if a lower entry matches again. A signature of -1, -1 does not lock, and a
// tile with palette -1 matches any palette.
TEST_F(Tracker, ImposedSignatures) {
    sprite(3, 10, 10, 7, 2);
    sprite(6, 50, 20, 11, 3);
    sprite(9, 90, 30, 12, 3);
    tracker_.lock_signature(-1, 3);
    EXPECT_TRUE(tracker_.locked);
    OamMatch m = step(0);
    EXPECT_TRUE(m.found);
    EXPECT_EQ(m.oam_index, 6u) << "first usable entry on palette 3";
    navtest::hide_sprite(probe_, 6);
    m = step(0);
    EXPECT_EQ(m.oam_index, 9u) << "rescans when the last entry is gone";
    navtest::put_sprite(probe_, 6, 50, 20, 11, 3);
    EXPECT_EQ(step(0).oam_index, 9u) << "keeps the last entry while it matches";

    tracker_.lock_signature(-1, -1);
    EXPECT_FALSE(tracker_.locked);
    EXPECT_FALSE(step(0).found);

    tracker_.lock_signature(7, -1);
    EXPECT_EQ(step(0).oam_index, 3u);
}

// put_sprite masks x to 9 bits, so -63 is stored wrapped. The usable range checked here runs from
// x -63 to 239 and from y 0 to 159.
TEST_F(Tracker, SpritesOffScreenAreNotUsable) {
    tracker_.lock_signature(4, 1);
    struct Case {
        int x, y;
        bool found;
    };
    // x is a 9-bit signed field, y 8 bits unsigned.
    const std::vector<Case> cases = {{-63, 0, true}, {-64, 0, false}, {239, 159, true}, {240, 0, false}, {0, 160, false}};
    for (const Case& c : cases) {
        sprite(5, c.x, c.y);
        EXPECT_EQ(step(0).found, c.found) << c.x << "," << c.y;
    }
}

// A null OAM returns no match and drops the snapshot. The next step only takes a new snapshot, so
// the move from 40 to 48 is not scored, and only the move from 48 to 56 scores.
TEST_F(Tracker, MissingOamDropsTheSnapshot) {
    sprite(5, 40, 60);
    step(kRight);
    EXPECT_FALSE(tracker_.step(nullptr, kRight).found);
    EXPECT_FALSE(tracker_.has_snapshot);
    sprite(5, 48, 60);
    step(kRight);  // only a new snapshot
    EXPECT_EQ(slot_of(4, 1), nullptr);
    sprite(5, 56, 60);
    step(kRight);
    ASSERT_NE(slot_of(4, 1), nullptr);
    EXPECT_EQ(slot_of(4, 1)->score, 1);
}

}  // namespace
