// Off-screen drawing surfaces (no display needed).
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using kqp::Rect;
using kqp::Surface;

// Rows of the surface as characters: '.' for black, else the letter of the colour in `key`.
std::vector<std::string> picture(const Surface& s, const std::string& key, const std::vector<uint32_t>& colours) {
    // Any non-black pixel that matches none of `colours` shows as '?', so an unexpected colour
    // fails the comparison visibly. `key` needs at least as many letters as `colours` has entries.
    std::vector<std::string> rows;
    for (int y = 0; y < s.height(); ++y) {
        std::string row;
        for (int x = 0; x < s.width(); ++x) {
            const uint32_t p = s.pixel(x, y);
            char c = p == 0 ? '.' : '?';
            for (size_t i = 0; i < colours.size(); ++i)
                if (p == colours[i]) c = key[i];
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(Surface, CreateRejectsEmptySizes) {
    // A zero width and a negative height both give nullptr.
    EXPECT_EQ(Surface::create(0, 5), nullptr);
    EXPECT_EQ(Surface::create(5, -1), nullptr);
    auto s = Surface::create(3, 2);
    ASSERT_NE(s, nullptr);
    // An empty key and palette are enough here, since every pixel is expected to be black.
    EXPECT_EQ(picture(*s, "", {}), (std::vector<std::string>{"...", "..."}));  // starts black
}

TEST(Surface, FillIsClippedAndIgnoresTheTopByte) {
    auto s = Surface::create(4, 3);
    // Clipped to the surface, this covers x 0..1 on rows 1..2. The top byte 0xAB is dropped, so
    // the stored value is 0x112233.
    s->fill({-2, 1, 2, 9}, 0xAB112233);
    // Only (3, 0) is inside the surface.
    s->fill({3, -1, 10, 1}, 0x445566);
    // Left equals right, so nothing is drawn.
    s->fill({2, 2, 2, 3}, 0x778899);  // empty
    EXPECT_EQ(picture(*s, "ab", {0x112233, 0x445566}), (std::vector<std::string>{"...b", "aa..", "aa.."}));
}

struct StretchCase {
    const char* name;
    Rect dst;
    std::vector<std::string> expected;
};

TEST(Surface, StretchRepeatsOrDropsWholePixelsWithinTheSurface) {
    // Source 2 x 2: R G / B W.
    const std::vector<uint32_t> src = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const std::vector<uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // Each destination pixel takes the source pixel under its centre. For "double", sx = ((2x + 1)
    // * 2) / 8, so x = 1 gives 0 and x = 2 gives 1. For "half height", dh = 1 gives sy = 2 / 2 =
    // 1, so only the bottom source row B W is drawn.
    const StretchCase cases[] = {
        {"double", {0, 0, 4, 4}, {"rrgg", "rrgg", "bbww", "bbww", "...."}},
        {"offset and clipped", {2, 3, 6, 7}, {"....", "....", "....", "..rr", "..rr"}},
        {"negative origin", {-2, -2, 2, 2}, {"ww..", "ww..", "....", "....", "...."}},
        {"shrink to one", {1, 1, 2, 2}, {"....", ".w..", "....", "....", "...."}},
        {"half height", {0, 0, 4, 1}, {"bbww", "....", "....", "....", "...."}},
        {"outside", {10, 10, 12, 12}, {"....", "....", "....", "....", "...."}},
        {"empty", {3, 3, 3, 5}, {"....", "....", "....", "....", "...."}},
    };
    for (const StretchCase& c : cases) {
        auto s = Surface::create(4, 5);
        // A new surface is created for each case so that earlier draws cannot leak into later
        // ones.
        s->stretch_nearest(c.dst, src.data(), 2, 2);
        EXPECT_EQ(picture(*s, "rgbw", colours), c.expected) << c.name;
    }
    auto s = Surface::create(2, 2);
    // A null source or a zero source width draws nothing at all.
    s->stretch_nearest({0, 0, 2, 2}, nullptr, 2, 2);
    s->stretch_nearest({0, 0, 2, 2}, src.data(), 0, 2);
    EXPECT_EQ(picture(*s, "", {}), (std::vector<std::string>{"..", ".."}));
}

struct StretchSizes {
    int sw, sh;
    Rect dst;
};

TEST(Surface, StretchPicksTheSourcePixelUnderEachDestinationCentre) {
    // Whole factors in either direction or both, uneven enlargements and reductions, and
    // rectangles that hang over every edge of the 50 x 40 surface.
    const StretchSizes cases[] = {
        {7, 5, {0, 0, 21, 15}},    {7, 5, {3, 2, 31, 7}},      {7, 5, {1, 1, 15, 33}},  {7, 5, {-9, -4, 33, 26}},
        {7, 5, {30, 25, 65, 55}},  {7, 5, {0, 0, 7, 5}},       {7, 5, {2, 3, 25, 16}},  {7, 5, {-3, 0, 50, 39}},
        {12, 9, {0, 0, 6, 3}},     {12, 9, {5, 5, 13, 41}},    {1, 1, {4, 4, 9, 6}},    {3, 1, {-1, 38, 51, 44}},
        {24, 16, {-20, 0, 76, 40}}, {24, 16, {0, -30, 48, 66}}, {24, 16, {13, 7, 14, 8}},
    };
    std::mt19937 rng(7);
    for (const StretchSizes& c : cases) {
        std::vector<uint32_t> src(size_t(c.sw) * size_t(c.sh));
        for (uint32_t& p : src) p = rng();
        auto s = Surface::create(50, 40);
        // A non-black background lets the test see that pixels outside the destination are left
        // alone.
        s->fill({0, 0, 50, 40}, 0x123456);
        s->stretch_nearest(c.dst, src.data(), c.sw, c.sh);
        // The products in the formula below are computed in 64-bit so that the wider rectangles
        // cannot overflow them.
        const int64_t dw = c.dst.right - c.dst.left, dh = c.dst.bottom - c.dst.top;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x) {
                uint32_t want = 0x123456;
                if (x >= c.dst.left && x < c.dst.right && y >= c.dst.top && y < c.dst.bottom) {
                    // This mirrors the rule under test. For 7 x 5 into {0, 0, 21, 15}, at x = 4:
                    // (9 * 7) / 42 = 1.
                    const int64_t sx = ((2 * (x - c.dst.left) + 1) * c.sw) / (2 * dw);
                    const int64_t sy = ((2 * (y - c.dst.top) + 1) * c.sh) / (2 * dh);
                    // The random source words carry a top byte, which the surface does not store,
                    // so it is masked off here.
                    want = src[size_t(sy) * size_t(c.sw) + size_t(sx)] & 0x00FFFFFF;
                }
                ASSERT_EQ(s->pixel(x, y), want) << c.sw << "x" << c.sh << " into " << c.dst.left << "," << c.dst.top
                                                << "-" << c.dst.right << "," << c.dst.bottom << " at " << x << "," << y;
            }
    }
}

TEST(Surface, BlitCopiesTheSourcesTopLeftClippedToBoth) {
    auto src = Surface::create(2, 2);
    src->fill({0, 0, 2, 2}, 0x0000FF);
    src->fill({1, 1, 2, 2}, 0xFF0000);
    auto dst = Surface::create(4, 3);
    // The destination keeps the source's top-left pixel, blue, at (3, 2), and everything else
    // falls outside the 4 x 3 surface.
    dst->blit(3, 2, 5, 5, *src);   // only one pixel fits
    // The source is shifted by the same (-1, -1), so destination (0, 0) shows source (1, 1), the
    // red pixel.
    dst->blit(-1, -1, 2, 2, *src);  // source pixel (1,1) lands at (0,0)
    EXPECT_EQ(picture(*dst, "br", {0x0000FF, 0xFF0000}), (std::vector<std::string>{"r...", "....", "...b"}));
}

// Columns that hold any non-black pixel, and rows likewise.
void ink_extent(const Surface& s, int& left, int& right, int& top, int& bottom, int& count) {
    // If there is no ink, left stays at width, right at -1, and count at 0.
    left = s.width(), right = -1, top = s.height(), bottom = -1, count = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.pixel(x, y) != 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                ++count;
            }
}

TEST(Surface, TextIsOneLineAboutFifteenPixelsHighAndShortenedToItsRectangle) {
    // This line is 57 characters.
    const std::string text = "Cursor (12, 7)  Undo 3/10  Rewind 120/600 frames recorded";
    int l, r, t, b, regular, bold;
    auto s = Surface::create(800, 40);
    s->draw_text({10, 5, 790, 29}, text, false, 0xDCE4EE);
    ink_extent(*s, l, r, t, b, regular);
    EXPECT_GE(l, 10);
    EXPECT_GE(t, 5);
    EXPECT_LE(b - t + 1, 16);  // within one 15-pixel line
    EXPECT_GE(b - t + 1, 9);
    const int full_width = r - l + 1;
    // Ink spanning more than 6 pixels per character shows the line was not shortened.
    EXPECT_GT(full_width, 57 * 6);  // monospace: every character takes its cell

    auto s2 = Surface::create(800, 40);
    s2->draw_text({10, 5, 790, 29}, text, true, 0xDCE4EE);
    ink_extent(*s2, l, r, t, b, bold);
    EXPECT_GT(bold, regular);

    // Too wide for its rectangle: shortened in the middle, both ends kept.
    auto s3 = Surface::create(800, 40);
    // The rectangle ends at x = 150. The ink ending past 100 but using under half the pixels shows
    // a shortened line that still reaches close to the right edge.
    s3->draw_text({10, 5, 150, 29}, text, false, 0xDCE4EE);
    int narrow;
    ink_extent(*s3, l, r, t, b, narrow);
    EXPECT_LT(r, 150);
    EXPECT_GT(r, 100);
    EXPECT_LT(narrow, regular / 2);

    // Bytes that are not UTF-8 are drawn as replacement characters, not refused.
    auto s4 = Surface::create(200, 40);
    // The bytes 0xFF and 0xFE are not valid UTF-8.
    s4->draw_text({0, 0, 200, 20}, std::string("rom\xff\xfe.gba"), false, 0xFFFFFF);
    ink_extent(*s4, l, r, t, b, narrow);
    EXPECT_GT(narrow, 0);
}

// The side panel's widest line (30 characters) fits its 266-pixel text rectangle in either
// weight, whichever monospaced face the machine has: nothing is shortened.
TEST(Surface, ThirtyCharacterPanelLineFitsUnshortened) {
    // This line is 30 characters.
    const std::string line = "UNDO      0/10 orders (Ctrl+Z)";
    for (bool bold : {false, true}) {
        auto fitted = Surface::create(400, 30);
        auto free = Surface::create(400, 30);
        // The same line is drawn once in the 266-pixel rectangle and once with room to spare. The
        // two must match pixel for pixel, which would fail if the narrow one had been shortened.
        fitted->draw_text({14, 0, 280, 24}, line, bold, 0xFFFFFF);
        free->draw_text({14, 0, 400, 24}, line, bold, 0xFFFFFF);
        int l, r, t, b, count;
        ink_extent(*free, l, r, t, b, count);
        EXPECT_LT(r, 280) << bold;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 400; ++x) ASSERT_EQ(fitted->pixel(x, y), free->pixel(x, y)) << bold << " " << x << "," << y;
    }
}

}  // namespace
