/*
 * Tests the HUD helpers. unit_type_name maps a type index to a short upper-case name and falls
 * back to "UNIT" outside 0–19. build_forecast clamps its four inputs, then derives a damage range
 * and a counter-attack figure from the program's base damage table. The last tests check that move
 * assignment of a Forecast or a UnitInfo takes the strings, copies every other field, and survives
 * moving a record into itself.
 */
#include "core/hud_probe.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

// Base damage entries of the program's table that the cases below rely on, as [attacker][defender]:
// [0][1] = 50, [1][0] = 20, [5][0] = 120, [2][11] = 5, [11][2] = 50, row 9 all 0, [2][3] = 0.

TEST(UnitTypeName, TwentyDistinctNamesTheHudFontCanDraw) {
    // Every character must lie between space and 'Z', so names may use upper-case letters, digits
    // and punctuation but no lower case.
    std::set<std::string> names;
    for (uint32_t i = 0; i < 20; ++i) {
        const std::string name = unit_type_name(i);
        ASSERT_FALSE(name.empty()) << i;
        for (char c : name) EXPECT_TRUE(c >= ' ' && c <= 'Z') << "type " << i << " has '" << c << "'";
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(names.count("UNIT"), 0u);
}

// The index is unsigned, so -1 arrives as 0xFFFFFFFF and must still fall back rather than wrap
// into the table.
TEST(UnitTypeName, OutOfRangeIndexGivesUnit) {
    EXPECT_EQ(unit_type_name(20), "UNIT");
    EXPECT_EQ(unit_type_name(static_cast<uint32_t>(-1)), "UNIT");
    EXPECT_EQ(unit_type_name(0xFFFFFFF0u), "UNIT");
}

// Compares the eight Forecast fields these tests rely on, under the case name.
void expect_same(const Forecast& got, const Forecast& want, const char* name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(got.valid, want.valid);
    EXPECT_EQ(got.attacker, want.attacker);
    EXPECT_EQ(got.defender, want.defender);
    EXPECT_EQ(got.attacker_hp, want.attacker_hp);
    EXPECT_EQ(got.damage_min, want.damage_min);
    EXPECT_EQ(got.damage_max, want.damage_max);
    EXPECT_EQ(got.counter, want.counter);
    EXPECT_EQ(got.terrain_stars, want.terrain_stars);
}

// The ranges the cases pin are type 0–19, hp 1–10 and terrain 0–4. Each out-of-range call must
// equal the same call made with the clamped values, so clamping happens before any lookup or
// arithmetic.
TEST(BuildForecast, InputsAreClampedToTheirRanges) {
    struct Case {
        const char* name;
        int32_t a, d, hp, t;        // as passed
        int32_t ca, cd, chp, ct;    // as they must act
    };
    const Case cases[] = {
        {"attacker above range", 25, 1, 5, 1, 19, 1, 5, 1},
        {"defender below range", 3, -7, 5, 1, 3, 0, 5, 1},
        {"hp 0", 0, 1, 0, 2, 0, 1, 1, 2},
        {"hp 12", 0, 1, 12, 2, 0, 1, 10, 2},
        {"terrain 7", 0, 1, 5, 7, 0, 1, 5, 4},
        {"terrain -1", 0, 1, 5, -1, 0, 1, 5, 0},
        {"extremes", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 0, 19, 1, 4},
    };
    for (const Case& c : cases) {
        const Forecast got = build_forecast(c.a, c.d, c.hp, c.t);
        expect_same(got, build_forecast(c.ca, c.cd, c.chp, c.ct), c.name);
        EXPECT_EQ(got.attacker, unit_type_name(uint32_t(c.ca))) << c.name;
        EXPECT_EQ(got.defender, unit_type_name(uint32_t(c.cd))) << c.name;
        EXPECT_EQ(got.attacker_hp, c.chp) << c.name;
        EXPECT_EQ(got.terrain_stars, c.ct) << c.name;
    }
}

// The expected numbers fit h = base × (1000 − 100 × terrain) / 1000 and k = min(h / 10, 10). From
// these, min = h − 4 (never below 0), max = h + 6 (at most 100), and counter = (90 − 9k) × reverse
// entry / 100. For example, base 50 at terrain 2 gives h 40 and k 4, so the range is 36–46. A zero
// base entry gives zeros throughout.
TEST(BuildForecast, DamageAndCounterArithmetic) {
    struct Case {
        const char* name;
        int32_t a, d, hp, t;
        int32_t min, max, counter;
    };
    const Case cases[] = {
        // f = 50 x 800 = 40,000: h 40, k 4, counter (90 - 36) x 20 / 100.
        {"base 50, terrain 2", 0, 1, 7, 2, 36, 46, 10},
        // f = 50 x 600 = 30,000: h 30, k 3, counter 63 x 20 / 100 = 12 (truncated).
        {"base 50, terrain 4", 0, 1, 7, 4, 26, 36, 12},
        // h 120: the maximum is capped at 100 while the minimum is not; k 12 is capped at 10.
        {"base 120, terrain 0", 5, 0, 10, 0, 116, 100, 0},
        // h 5 and h 3: the minimum stops at 0; k 0 leaves 90 % of the reverse entry 50.
        {"base 5, terrain 0", 2, 11, 1, 0, 1, 11, 45},
        {"base 5, terrain 4", 2, 11, 1, 4, 0, 9, 45},
        {"base 0", 2, 3, 5, 0, 0, 0, 0},
        {"type that cannot attack", 9, 4, 5, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Forecast f = build_forecast(c.a, c.d, c.hp, c.t);
        EXPECT_TRUE(f.valid) << c.name;
        EXPECT_EQ(f.damage_min, c.min) << c.name;
        EXPECT_EQ(f.damage_max, c.max) << c.name;
        EXPECT_EQ(f.counter, c.counter) << c.name;
    }
}

// Hit points change the forecast only through the attacker_hp field itself; the damage range and
// counter ignore them.
TEST(BuildForecast, HpIsRecordedButDoesNotChangeTheNumbers) {
    const Forecast weak = build_forecast(0, 1, 1, 2);
    const Forecast strong = build_forecast(0, 1, 10, 2);
    EXPECT_EQ(weak.attacker_hp, 1);
    EXPECT_EQ(strong.attacker_hp, 10);
    EXPECT_EQ(weak.damage_min, strong.damage_min);
    EXPECT_EQ(weak.damage_max, strong.damage_max);
    EXPECT_EQ(weak.counter, strong.counter);
}

// The 40-character name cannot sit in a short-string buffer, so the source is emptied only if the
// string is really moved. The numbers and flags must come across as copies, leaving them set in
// the source.
TEST(ProbeRecords, MoveAssignmentEmptiesTheSourceStringsAndCopiesTheRest) {
    Forecast source = build_forecast(0, 1, 7, 2);
    source.attacker = std::string(40, 'A');  // longer than any short-string buffer
    Forecast target;
    target = std::move(source);
    EXPECT_TRUE(target.valid);
    EXPECT_EQ(target.attacker, std::string(40, 'A'));
    EXPECT_EQ(target.defender, unit_type_name(1));
    EXPECT_EQ(target.damage_min, 36);
    EXPECT_EQ(target.terrain_stars, 2);
    EXPECT_TRUE(source.attacker.empty());
    EXPECT_TRUE(source.defender.empty());
    EXPECT_TRUE(source.valid);  // flags and numbers are copied, not cleared
    EXPECT_EQ(source.damage_min, 36);

    UnitInfo unit;
    unit.valid = true;
    unit.name = "PIKEMAN";
    unit.kind = "FOOT";
    unit.move_text = "ROAD";
    unit.terrain = "PLAINS";
    unit.hp = 9;
    unit.ammo_max = 3;
    UnitInfo moved;
    moved = std::move(unit);
    EXPECT_EQ(moved.name, "PIKEMAN");
    EXPECT_EQ(moved.terrain, "PLAINS");
    EXPECT_EQ(moved.hp, 9);
    EXPECT_EQ(moved.ammo_max, 3);
    EXPECT_TRUE(unit.name.empty() && unit.kind.empty() && unit.move_text.empty() && unit.terrain.empty());
}

// A move that cleared the source after taking its strings would empty the record when source and
// target are the same object. This test requires every field to stay intact.
TEST(ProbeRecords, SelfMoveAssignmentKeepsTheRecordWhole) {
    Forecast f = build_forecast(0, 1, 7, 2);
    Forecast& alias = f;
    f = std::move(alias);
    EXPECT_EQ(f.attacker, unit_type_name(0));
    EXPECT_EQ(f.defender, unit_type_name(1));
    EXPECT_EQ(f.damage_max, 46);

    UnitInfo u;
    u.name = "RANGER";
    UnitInfo& same = u;
    u = std::move(same);
    EXPECT_EQ(u.name, "RANGER");
}

}  // namespace
