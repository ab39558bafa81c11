/*
 * Checks update_probe_state against a fake probe whose memory each test chooses. Every test starts
 * from filled_state, where each field holds a non-default value, so the assertions can tell which
 * fields the call overwrote and which it cleared. The cursor is read as two single bytes from the
 * fake's IWRAM at kCursorX and kCursorY. The tests vary which memory the fake offers and how long
 * its IWRAM is.
 */
#include "backend/probe_state_update.h"

#include <gtest/gtest.h>

#include "fake_probe.h"

namespace {

// Offsets into the fake's iwram_bytes. The column byte lies two bytes below the row byte, so an
// IWRAM that ends at kCursorY + 1 holds both.
constexpr size_t kCursorX = 0x36A4, kCursorY = 0x36A6;

// Every field the update touches gets a non-default value here, so each test can see what the call
// resets. The cursor's 44 and 55 differ from every value the tests write.
ProbeState filled_state() {
    ProbeState s;
    s.available = true;
    s.unit.valid = true;
    s.unit.name = "OLD";
    s.forecast = build_forecast(0, 1, 5, 1);
    s.cursor_found = true;
    s.cursor_x = 44;
    s.cursor_y = 55;
    return s;
}

TEST(UpdateProbeState, ReadsTheCursorBytesAndEmptiesUnitAndForecast) {
    kqtest::FakeProbe probe;
    probe.iwram_bytes[kCursorX] = 7;
    probe.iwram_bytes[kCursorY] = 255;
    probe.iwram_bytes[kCursorX + 1] = 1;  // neighbouring bytes are not part of the value
    ProbeState s = filled_state();
    update_probe_state(s, probe);
    EXPECT_TRUE(s.available);
    EXPECT_TRUE(s.cursor_found);
    EXPECT_EQ(s.cursor_x, 7);
    EXPECT_EQ(s.cursor_y, 255);
    // Only the cursor comes from memory: the unit and forecast are emptied even though the probe
    // reports itself available.
    EXPECT_FALSE(s.unit.valid);
    EXPECT_TRUE(s.unit.name.empty());
    EXPECT_FALSE(s.forecast.valid);
    EXPECT_TRUE(s.forecast.attacker.empty());
    EXPECT_EQ(s.forecast.damage_max, 0);
}

// With OAM gone, available turns false, yet the cursor is still read, so the cursor depends on
// IWRAM alone.
TEST(UpdateProbeState, CursorNeedsOnlyIwram) {
    kqtest::FakeProbe probe;
    probe.has_oam = false;
    probe.iwram_bytes[kCursorX] = 3;
    probe.iwram_bytes[kCursorY] = 12;
    ProbeState s = filled_state();
    update_probe_state(s, probe);
    EXPECT_FALSE(s.available);
    EXPECT_TRUE(s.cursor_found);
    EXPECT_EQ(s.cursor_x, 3);
    EXPECT_EQ(s.cursor_y, 12);
}

// When the cursor is lost, both coordinates drop to 0 rather than keeping filled_state's 44 and
// 55. available stays true because the fake still has OAM.
TEST(UpdateProbeState, MissingOrShortIwramLosesTheCursor) {
    struct Case {
        const char* name;
        bool has_iwram;
        size_t size;
        bool found;
    };
    const Case cases[] = {
        {"no IWRAM", false, 32 * 1024, false},
        {"ends before the row byte", true, kCursorY, false},
        {"ends before the column byte", true, kCursorX, false},
        {"holds the row byte exactly", true, kCursorY + 1, true},
    };
    for (const Case& c : cases) {
        kqtest::FakeProbe probe;
        probe.has_iwram = c.has_iwram;
        // The resize sets the exact length of the fake's IWRAM bytes. kCursorY is one byte short
        // of the row byte and kCursorX is one byte short of the column byte.
        probe.iwram_bytes.resize(c.size);
        // Bytes are written only in the case whose buffer is long enough to hold both indexes; in
        // the other cases those indexes lie past the end.
        if (c.found) {
            probe.iwram_bytes[kCursorX] = 9;
            probe.iwram_bytes[kCursorY] = 8;
        }
        ProbeState s = filled_state();
        update_probe_state(s, probe);
        EXPECT_EQ(s.cursor_found, c.found) << c.name;
        EXPECT_EQ(s.cursor_x, c.found ? 9 : 0) << c.name;
        EXPECT_EQ(s.cursor_y, c.found ? 8 : 0) << c.name;
        EXPECT_TRUE(s.available) << c.name;
    }
}

}  // namespace
