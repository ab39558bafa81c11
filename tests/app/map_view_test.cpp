/*
 * Checks that compute_map_view is true only when every condition of a baseline fake probe holds,
 * changing one condition per case, and that copy_core_pixels swaps the red and blue bytes and
 * clears the top byte.
 */
#include "app/map_view.h"

#include <functional>
#include <gtest/gtest.h>

#include "fake_probe.h"

namespace {

// Cursor x and y addresses in IWRAM, which starts at 0x03000000 in the cases below; the flag byte
// the view also needs sits at kX + 8.
constexpr uint32_t kX = 0x03001000, kY = 0x03001002;

// A probe showing the map: mode 0, BG2 on, BG2CNT set, flag byte 1, cursor (3, 4).
kqtest::FakeProbe map_probe() {
    kqtest::FakeProbe p;
    p.io[kRegDispcnt] = 0x0400;
    p.io[kRegBg2cnt] = 0x1C02;
    p.put16(kX, 3);
    p.put16(kY, 4);
    p.ram(kX + 8) = 1;
    return p;
}

TEST(MapView, EveryConditionMatters) {
    struct Case {
        const char* what;
        std::function<void(kqtest::FakeProbe&, uint32_t&, uint32_t&)> change;
        bool expected;
    };
    const Case cases[] = {
        {"map shown", [](auto&, auto&, auto&) {}, true},
        {"no x address", [](auto&, uint32_t& x, auto&) { x = 0; }, false},
        {"no y address", [](auto&, auto&, uint32_t& y) { y = 0; }, false},
        {"mode 1", [](kqtest::FakeProbe& p, auto&, auto&) { p.io[kRegDispcnt] = 0x0401; }, false},
        {"BG2 off", [](kqtest::FakeProbe& p, auto&, auto&) { p.io[kRegDispcnt] = 0x0100; }, false},
        {"other bits ignored", [](kqtest::FakeProbe& p, auto&, auto&) { p.io[kRegDispcnt] = 0xFBF8 | 0x400; }, true},
        {"BG2CNT zero", [](kqtest::FakeProbe& p, auto&, auto&) { p.io[kRegBg2cnt] = 0; }, false},
        {"no IWRAM", [](kqtest::FakeProbe& p, auto&, auto&) { p.has_iwram = false; }, false},
        {"x in EWRAM", [](auto&, uint32_t& x, auto&) { x = 0x02001000; }, false},
        {"flag byte 0", [](kqtest::FakeProbe& p, auto&, auto&) { p.ram(kX + 8) = 0; }, false},
        {"flag byte 2", [](kqtest::FakeProbe& p, auto&, auto&) { p.ram(kX + 8) = 2; }, false},
        {"x is 49", [](kqtest::FakeProbe& p, auto&, auto&) { p.put16(kX, 49); }, true},
        {"x is 50", [](kqtest::FakeProbe& p, auto&, auto&) { p.put16(kX, 50); }, false},
        {"y is 0xFFFF", [](kqtest::FakeProbe& p, auto&, auto&) { p.put16(kY, 0xFFFF); }, false},
        {"x too close to the end for its flag byte",
         [](kqtest::FakeProbe& p, uint32_t& x, uint32_t& y) {
             // With x at the end minus 8, x itself lies inside IWRAM but its flag byte at x + 8 is
             // one past the end, so the view must be refused.
             x = 0x03000000 + static_cast<uint32_t>(p.iwram_bytes.size()) - 8;
             y = kY;
         },
         false},
        {"y past the end", [](kqtest::FakeProbe& p, auto&, uint32_t& y) {
             // Only the first of y's two bytes lies inside IWRAM, so the 16-bit read cannot be
             // made.
             y = 0x03000000 + static_cast<uint32_t>(p.iwram_bytes.size()) - 1; }, false},
    };
    for (const Case& c : cases) {
        // A fresh probe and the default addresses for each case, so a case differs from the true
        // baseline by its own change alone.
        kqtest::FakeProbe p = map_probe();
        uint32_t x = kX, y = kY;
        c.change(p, x, y);
        EXPECT_EQ(compute_map_view(p, x, y), c.expected) << c.what;
    }
}

TEST(CorePixels, RedAndBlueSwapTopByteCleared) {
    // In 0x00112233 the bytes 11 and 33 trade places and 22 stays, giving 0x00332211.
    const uint32_t in[] = {0x00000000, 0xFF0000FF, 0x00112233, 0xAB00FF00};
    uint32_t out[4];
    copy_core_pixels(in, out, 4);
    EXPECT_EQ(out[0], 0x00000000u);
    EXPECT_EQ(out[1], 0x00FF0000u);  // red in, blue 0; the top byte goes
    EXPECT_EQ(out[2], 0x00332211u);
    EXPECT_EQ(out[3], 0x0000FF00u);
}

}  // namespace
