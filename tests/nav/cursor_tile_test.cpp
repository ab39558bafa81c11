// Reading the cursor tile from RAM, and the tracker of D-pad presses the cursor follows.
#include <gtest/gtest.h>

#include <vector>

#include "fake_probe.h"
#include "nav/cursor_tile.h"
#include "nav_fixtures.h"

namespace {

using namespace navtest::keys;

// Each address is read as one byte from whichever block holds it: IWRAM at 0x03000000, 32 KB, or
// EWRAM at 0x02000000, 256 KB. The last byte of each block still reads. Address 0, an address past
// a block's end, or any other region gives a tile that is not found.
TEST(ReadCursorTile, AddressesAndBlockEdges) {
    kqtest::FakeProbe probe;  // 32 KB IWRAM, 256 KB EWRAM
    probe.iwram_bytes[0x36A4] = 12;
    probe.iwram_bytes[0x36A6] = 200;
    probe.iwram_bytes[0x7FFF] = 31;
    probe.ewram[0x3FFFF] = 7;
    probe.ewram[0] = 3;
    struct Case {
        const char* what;
        uint32_t x_addr, y_addr;
        // Every failing case expects a default CursorTile, so x and y must read 0 whenever found
        // is false.
        CursorTile expected;
    };
    const std::vector<Case> cases = {
        {"IWRAM pair", 0x030036A4, 0x030036A6, {true, 12, 200}},
        {"x address 0", 0, 0x030036A6, {}},
        {"y address 0", 0x030036A4, 0, {}},
        {"last IWRAM byte", 0x03007FFF, 0x030036A4, {true, 31, 12}},
        {"one past IWRAM (no mirroring)", 0x03008000, 0x030036A4, {}},
        {"EWRAM first and last byte", 0x02000000, 0x0203FFFF, {true, 3, 7}},
        {"one past EWRAM", 0x02000000, 0x02040000, {}},
        {"ROM", 0x08000000, 0x030036A4, {}},
        {"I/O", 0x030036A4, 0x04000000, {}},
        {"mixed blocks", 0x0203FFFF, 0x030036A6, {true, 7, 200}},
    };
    for (const Case& c : cases) {
        const CursorTile t = read_cursor_tile(probe, {c.x_addr, c.y_addr});
        EXPECT_EQ(t.found, c.expected.found) << c.what;
        EXPECT_EQ(t.x, c.expected.x) << c.what;
        EXPECT_EQ(t.y, c.expected.y) << c.what;
    }
    // With the IWRAM block gone, IWRAM addresses fail, while a pair inside EWRAM still reads.
    probe.has_iwram = false;
    EXPECT_FALSE(read_cursor_tile(probe, {0x030036A4, 0x030036A6}).found) << "no IWRAM block";
    EXPECT_TRUE(read_cursor_tile(probe, {0x02000000, 0x02000000}).found) << "EWRAM needs no IWRAM";
}

// Address 0 must not even be looked up: a probe that fails the test on any block query.
struct NoReadProbe : kqtest::FakeProbe {
    // Each override records a failure but still serves its block, so a stray lookup shows up as a
    // test failure, not a crash.
    const uint8_t* wram(size_t& size) override {
        ADD_FAILURE() << "EWRAM read";
        return FakeProbe::wram(size);
    }
    const uint8_t* iwram(size_t& size) override {
        ADD_FAILURE() << "IWRAM read";
        return FakeProbe::iwram(size);
    }
};

TEST(ReadCursorTile, MissingAddressReadsNothing) {
    NoReadProbe probe;
    // 0x03000000 is a readable IWRAM address, so the only reason these fail without a lookup is
    // the 0 in the other slot.
    EXPECT_FALSE(read_cursor_tile(probe, {0, 0x03000000}).found);
    EXPECT_FALSE(read_cursor_tile(probe, {0x03000000, 0}).found);
}

// A found tile at (x, y), and a tile that is not found.
CursorTile at(int x, int y) { return {true, x, y}; }
const CursorTile kLost{};

// With several directions pressed, horizontal beats vertical, Right beats Left and Down beats Up;
// every case opens a window of 11.
TEST(CursorMoveTracker, PressDirectionPriority) {
    struct Case {
        GbaKeys pressed;
        int dir_x, dir_y;
    };
    const std::vector<Case> cases = {
        {kRight | kUp, 1, 0}, {kLeft | kDown, -1, 0}, {kRight | kLeft, 1, 0},
        {kDown | kUp, 0, 1}, {kUp, 0, -1}, {kDown, 0, 1}, {kLeft, -1, 0},
    };
    for (const Case& c : cases) {
        CursorMoveTracker t;
        t.update(c.pressed, at(5, 5));
        EXPECT_EQ(t.dir_x, c.dir_x) << c.pressed;
        EXPECT_EQ(t.dir_y, c.dir_y) << c.pressed;
        EXPECT_EQ(t.window, 11);
    }
}

// Press Right at frame 0 (cursor at column 5), hold still, and move the cursor on `move_frame`.
int confirmed_after_move_on(int move_frame) {
    CursorMoveTracker t;
    t.update(0, at(5, 5));
    // The update before the loop, with nothing pressed, only records column 5; the loop presses
    // Right from f = 0 and moves the cursor to column 6 only on move_frame.
    for (int f = 0; f <= move_frame; ++f) t.update(kRight, at(f == move_frame ? 6 : 5, 5));
    return t.confirmed;
}

// A move counts from the pressing update through 11 updates after it, 12 updates in all; a move on
// update 12 is missed.
TEST(CursorMoveTracker, MoveCountsWithinTheWindowOnly) {
    EXPECT_EQ(confirmed_after_move_on(0), 1) << "the frame of the press";
    EXPECT_EQ(confirmed_after_move_on(5), 1);
    EXPECT_EQ(confirmed_after_move_on(11), 1) << "the eleventh frame after the press";
    EXPECT_EQ(confirmed_after_move_on(12), 0) << "one frame later";
}

// A move against the pressed direction is neither counted nor closes the window. The right move
// then confirms, sets the window to 0 and starts a hold of 149.
TEST(CursorMoveTracker, WrongWayKeepsTheWindowOpen) {
    CursorMoveTracker t;
    t.update(0, at(5, 5));
    t.update(kLeft, at(6, 5));  // column grows while Left is pressed
    EXPECT_EQ(t.confirmed, 0);
    EXPECT_EQ(t.window, 11);
    t.update(kLeft, at(5, 5));
    EXPECT_EQ(t.confirmed, 1);
    EXPECT_EQ(t.window, 0);
    EXPECT_EQ(t.hold, 149);
}

// The hold counts down once per update from 149 after a confirmation. A new press confirmed during
// the hold adds to the count and restarts the countdown. When the hold runs out, 150 updates
// counting the confirming one, the count and the hold both return to 0.
TEST(CursorMoveTracker, HoldClearsTheCountOnTheHundredFiftiethFrame) {
    CursorMoveTracker t;
    t.update(0, at(5, 5));
    t.update(kDown, at(5, 6));  // confirmed; this frame counts as the first of the hold
    t.update(0, at(5, 6));
    t.update(kDown, at(5, 7));  // a second confirmation restarts the hold
    ASSERT_EQ(t.confirmed, 2);
    for (int f = 2; f < 150; ++f) t.update(0, at(5, 7));
    EXPECT_EQ(t.confirmed, 2) << "frame 149 of the hold";
    t.update(0, at(5, 7));
    EXPECT_EQ(t.confirmed, 0);
    EXPECT_EQ(t.hold, 0);
}

// reset clears the count and forgets the previous tile; the next tile is then only recorded, even
// under a new press, and the update after that can confirm.
TEST(CursorMoveTracker, FirstTileAfterResetOnlyRecords) {
    CursorMoveTracker t;
    t.update(0, at(5, 5));
    t.update(kRight, at(6, 5));
    ASSERT_EQ(t.confirmed, 1);
    t.reset();
    EXPECT_EQ(t.confirmed, 0);
    EXPECT_FALSE(t.has_previous);
    t.update(kUp, at(9, 1));  // new press, but nothing to compare with
    EXPECT_EQ(t.confirmed, 0);
    EXPECT_TRUE(t.has_previous);
    t.update(kUp, at(9, 0));
    EXPECT_EQ(t.confirmed, 1);
}

// A lost tile leaves the previous tile as it was and confirms nothing; the next found tile, (6,
// 5), is compared with (5, 5) and confirms the Right move.
TEST(CursorMoveTracker, LostTileKeepsTheLastFoundOne) {
    CursorMoveTracker t;
    t.update(0, at(5, 5));
    t.update(kRight, kLost);
    EXPECT_EQ(t.previous.x, 5);
    EXPECT_EQ(t.confirmed, 0);
    t.update(kRight, at(6, 5));  // compared with (5, 5)
    EXPECT_EQ(t.confirmed, 1);
}

}  // namespace
