// Overlays drawn into a 240 x 160 frame.
#include "shell/overlays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/hud_probe.h"

namespace {

// Every test that builds a default Frame passes these as the image size; expected_box also steps
// rows by W, so its images only hold for full-width frames.
constexpr int32_t W = 240, H = 160;
// Each Frame starts filled with this value, so changed() and art() read any other value as a drawn
// pixel; a routine that drew exactly this colour would look untouched.
constexpr uint32_t kBlank = 0x12345678;  // no routine ever writes it

// Row-major pixel buffer where pixel (x, y) sits at y * width + x; the draw routines write through
// data(), and at(), changed() and art() read the result back.
struct Frame {
    int32_t width = W, height = H;
    std::vector<uint32_t> px;
    // The pixel count is multiplied in size_t, so a 240 x 160 frame holds 38400 pixels without int
    // arithmetic on the product.
    explicit Frame(int32_t w = W, int32_t h = H) : width(w), height(h), px(size_t(w) * size_t(h), kBlank) {}
    uint32_t* data() { return px.data(); }
    // There is no bounds check: callers must keep 0 <= x < width and 0 <= y < height.
    uint32_t at(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
    // Counting every non-blank pixel lets a test prove that a call drew nothing (0) or exactly a
    // known number of pixels.
    int changed() const {
        int n = 0;
        for (uint32_t p : px) n += p != kBlank;
        return n;
    }
    // Rows y..y+h-1, columns x..x+w-1 as characters: '.' unchanged, the key's letter for a
    // known colour, '?' for any other.
    std::vector<std::string> art(int x, int y, int w, int h, const std::map<uint32_t, char>& key) const {
        std::vector<std::string> rows;
        for (int r = y; r < y + h; ++r) {
            std::string row;
            for (int c = x; c < x + w; ++c) {
                const uint32_t p = at(c, r);
                const auto it = key.find(p);
                // A blank pixel prints '.' before the key is consulted, so mapping kBlank in the
                // key has no effect; a drawn colour missing from the key prints '?', which no
                // expected art here contains.
                row += p == kBlank ? '.' : it != key.end() ? it->second : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
};

using Art = std::vector<std::string>;

// ---- text ----

TEST(Text5x7, LowerCaseIsBlankButAdvancesThePen) {
    Frame f;
    // Six characters at a six-pixel pitch span columns 0 to 35, which is why the window below is
    // 36 wide.
    draw_text_5x7(f.data(), W, H, 0, 0, "Hello!", 0xFFFFFFFF);
    // 'H' fills columns 0 to 4, the lowercase letters leave columns 6 to 29 blank, and '!' at pen
    // 30 inks only its middle column 32, with a gap in row 5.
    EXPECT_EQ(f.art(0, 0, 36, 7, {{0xFFFFFFFF, '#'}}), (Art{
                                                          "#...#...........................#...",
                                                          "#...#...........................#...",
                                                          "#...#...........................#...",
                                                          "#####...........................#...",
                                                          "#...#...........................#...",
                                                          "#...#...............................",
                                                          "#...#...........................#...",
                                                      }));
    // H is two full columns of seven plus three crossbar pixels (17); '!' is seven rows minus the
    // gap in row 5 (6).
    EXPECT_EQ(f.changed(), 17 + 6);  // H and ! only
}

TEST(Text5x7, CharactersSitSixPixelsApartWithABlankColumnBetween) {
    Frame f;
    // A lands at columns 10 to 14 and B at 16 to 20; column 15, column 21 and row 27 stay blank,
    // so each glyph keeps to five columns and seven rows.
    draw_text_5x7(f.data(), W, H, 10, 20, "AB", 0xFF00FF00);
    EXPECT_EQ(f.art(10, 20, 12, 8, {{0xFF00FF00, '#'}}), (Art{
                                                             "..#...####..",
                                                             ".#.#..#...#.",
                                                             "#...#.#...#.",
                                                             "#...#.####..",
                                                             "#####.#...#.",
                                                             "#...#.#...#.",
                                                             "#...#.####..",
                                                             "............",
                                                         }));
}

TEST(Text5x7, ControlAndHighBytesDrawNothingAndMoveThePen) {
    Frame f;
    // The four bytes 0xC4, newline, 0x7F and 'I' get pens 0, 6, 12 and 18, so 'I' only reaches x
    // 20 if each of the first three moved the pen by six.
    draw_text_5x7(f.data(), W, H, 0, 0, std::string("\xC4\n\x7FI"), 0xFFFFFFFF);
    // 'I' (columns 00 41 7F 41 00) lands at pen 18: its full column is x = 20.
    for (int y = 0; y < 7; ++y) EXPECT_EQ(f.at(20, y), 0xFFFFFFFFu) << y;
    // The full middle column of 'I' plus two pixels in each column beside it; any ink from the
    // first three bytes would raise the count.
    EXPECT_EQ(f.changed(), 7 + 2 + 2);
}

TEST(Text5x7, OnlyBangToZHaveInk) {
    for (int code = 32; code < 256; ++code) {
        Frame f(8, 8);
        // A one-byte array viewed with an explicit length, so the byte under test is the only
        // character passed, with no terminator.
        const char text[1] = {static_cast<char>(code)};
        draw_text_5x7(f.data(), 8, 8, 0, 0, std::string_view(text, 1), 0xFFFFFFFF);
        // 0x21 is '!' and 0x5A is 'Z': space, lowercase letters and every byte from 0x80 up must
        // leave the 8 x 8 frame untouched.
        const bool inked = code >= 0x21 && code <= 0x5A;
        EXPECT_EQ(f.changed() > 0, inked) << "code " << code;
        for (int y = 0; y < 8; ++y) EXPECT_EQ(f.at(7, y), kBlank);  // glyphs stay in five columns
        for (int x = 0; x < 8; ++x) EXPECT_EQ(f.at(x, 7), kBlank);  // and seven rows
    }
}

TEST(Text5x7, ClippedAtEveryEdgeWithoutWrapping) {
    // Reference: the same text on a canvas with a wide margin, cut to the image's window.
    constexpr int M = 60;
    // Each position keeps part of the 96-pixel-wide, seven-row text inside the image: (236, 0)
    // four columns, (0, 157) three rows, (238, 158) a two-by-two corner, and (-50, -5) the bottom
    // two rows of the characters from the ninth on, the ninth only in part.
    const std::pair<int32_t, int32_t> positions[] = {{236, 0}, {0, 157}, {238, 158}, {-3, 0}, {0, -4}, {-50, -5}};
    for (const auto& [x, y] : positions) {
        Frame f;
        draw_text_5x7(f.data(), W, H, x, y, "HHHHHHHHHHHHHHHH", 0xFFFFFFFF);
        Frame big(W + 2 * M, H + 2 * M);
        // The same text shifted by M on a canvas with an M-pixel margin on every side; its central
        // W x H window is what an unclipped draw puts there, so any wrap or misplaced clip shows
        // as a difference.
        draw_text_5x7(big.data(), big.width, big.height, x + M, y + M, "HHHHHHHHHHHHHHHH", 0xFFFFFFFF);
        const std::map<uint32_t, char> key = {{0xFFFFFFFF, '#'}};
        EXPECT_EQ(f.art(0, 0, W, H, key), big.art(M, M, W, H, key)) << x << "," << y;
        // Each case must draw something, so the comparison is never between two blank images.
        EXPECT_GT(f.changed(), 0) << x << "," << y;
    }
    // Past the right edge nothing wraps into the next rows.
    Frame f;
    draw_text_5x7(f.data(), W, H, 236, 0, "HHHH", 0xFFFFFFFF);
    // H's left column gives seven pixels and each of its next three columns only the crossbar
    // pixel; the second H would start at x 242, wholly off the image.
    EXPECT_EQ(f.changed(), 7 + 1 + 1 + 1);  // columns 236 to 239: H's columns 0 to 3
    // Pens exactly at the right or bottom edge and at the 32-bit extremes, where adding six-pixel
    // character offsets to INT32_MAX would pass the int32 range, must all leave the frame
    // unchanged.
    for (const auto& [x, y] : {std::pair<int32_t, int32_t>{W, 0}, {0, H}, {INT32_MIN, INT32_MIN}, {INT32_MAX, 0}}) {
        Frame off;
        draw_text_5x7(off.data(), W, H, x, y, "HHHH", 0xFFFFFFFF);
        EXPECT_EQ(off.changed(), 0) << x << "," << y;
    }
}

TEST(Text5x7, NoImageNoDrawing) {
    Frame f;
    // Only f is inspected afterwards; the null call passes if it returns without writing anywhere.
    draw_text_5x7(nullptr, W, H, 0, 0, "HI", 0xFFFFFFFF);
    draw_text_5x7(f.data(), 0, H, 0, 0, "HI", 0xFFFFFFFF);
    draw_text_5x7(f.data(), W, -1, 0, 0, "HI", 0xFFFFFFFF);
    EXPECT_EQ(f.changed(), 0);
}

// ---- tactical HUD ----

// The image expected from a framed HUD box and its texts, built from the text routine.
Frame expected_box(int x0, int x1, int y0, int y1, uint32_t fill, uint32_t accent) {
    // Fills the inclusive rectangle x0..x1 by y0..y1, its first and last rows in the accent colour
    // and all others in the fill, for tests to draw the expected texts on top; (4, 99, 2, 14)
    // gives a 96 x 13 box.
    Frame f;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) f.px[size_t(y) * W + size_t(x)] = (y == y0 || y == y1) ? accent : fill;
    return f;
}

TEST(TacticalHud, NothingWithoutCursorOrUnit) {
    Frame f;
    ProbeState probe;
    // cursor_x is set while cursor_found stays false, so a coordinate alone must not bring up the
    // cursor box.
    probe.cursor_x = 5;
    probe.forecast = build_forecast(0, 1, 5, 0);  // a forecast alone shows nothing
    draw_tactical_hud(f.data(), W, H, probe);
    EXPECT_EQ(f.changed(), 0);
}

TEST(TacticalHud, CursorBoxWithNegativeCoordinate) {
    Frame f;
    ProbeState probe;
    probe.cursor_found = true;
    probe.cursor_x = 3;
    probe.cursor_y = -1;
    draw_tactical_hud(f.data(), W, H, probe);

    // The cursor box spans columns 4 to 99 and rows 2 to 14 with its text at (8, 5); comparing
    // whole frames also proves nothing else was drawn.
    Frame want = expected_box(4, 99, 2, 14, kOverlayPanelFill, kOverlayAccent);
    draw_text_5x7(want.data(), W, H, 8, 5, "CUR 3,-1", kOverlayCursorText);
    EXPECT_EQ(f.px, want.px);
    // The minus sign: glyph '-' (row 3 across five columns) as the seventh character.
    for (int x = 44; x < 49; ++x) EXPECT_EQ(f.at(x, 8), kOverlayCursorText) << x;
}

TEST(TacticalHud, ShortImageKeepsTheRowsThatFit) {
    // A 10-row image keeps rows 2 to 9 of the box; its bottom accent row 14 is cut off.
    Frame f(W, 10);
    ProbeState probe;
    probe.cursor_found = true;
    draw_tactical_hud(f.data(), W, 10, probe);
    EXPECT_EQ(f.at(4, 2), kOverlayAccent);
    // Row 9 is the image's last row, so it shows fill rather than the accent the full box has at
    // row 14.
    EXPECT_EQ(f.at(99, 9), kOverlayPanelFill);
    EXPECT_EQ(f.at(3, 5), kBlank);
    EXPECT_EQ(f.at(100, 5), kBlank);
    EXPECT_EQ(f.at(50, 1), kBlank);

    Frame tiny(W, 2);  // the box starts at row 2: nothing at all
    draw_tactical_hud(tiny.data(), W, 2, probe);
    EXPECT_EQ(tiny.changed(), 0);
}

TEST(TacticalHud, UnitBoxLinesAndTheAmmoGate) {
    struct Case {
        const char* name;
        int32_t ammo_max;
        bool forecast;
        const char* unit_line;
    };
    // ammo is 2 in both cases; only ammo_max decides whether AMMO:2 appears in the first line, and
    // the forecast flag adds the damage line.
    const Case cases[] = {
        {"no ammunition, no forecast", 0, false, "LANCER [HORSE] HP:7/10 FUEL:40"},
        {"ammunition and forecast", 6, true, "LANCER [HORSE] HP:7/10 AMMO:2 FUEL:40"},
    };
    for (const Case& c : cases) {
        ProbeState probe;
        probe.unit.valid = true;
        probe.unit.name = "LANCER";
        probe.unit.kind = "HORSE";
        probe.unit.hp = 7;
        probe.unit.ammo = 2;
        probe.unit.ammo_max = c.ammo_max;
        probe.unit.fuel = 40;
        // move -2 and move_text "MUD" appear together as "-2 (MUD)" in the terrain line.
        probe.unit.move = -2;
        probe.unit.move_text = "MUD";
        probe.unit.terrain = "FORD";
        if (c.forecast) {
            probe.forecast.valid = true;
            probe.forecast.defender = "GOLEM";
            probe.forecast.damage_min = 36;
            probe.forecast.damage_max = 46;
            probe.forecast.counter = 10;
        }
        Frame f;
        draw_tactical_hud(f.data(), W, H, probe);

        // The unit box spans columns 4 to 235 and rows 122 to 157, two rows above the image's
        // bottom; its text lines start 4 rows below the top and 11 apart.
        Frame want = expected_box(4, 235, 122, 157, kOverlayPanelFill, kOverlayUnitAccent);
        draw_text_5x7(want.data(), W, H, 8, 126, c.unit_line, kOverlayUnitText);
        // Without a forecast the row at 137 stays fill and the terrain line still sits at 148, so
        // the lines keep fixed rows rather than closing up.
        if (c.forecast)
            draw_text_5x7(want.data(), W, H, 8, 137, "DMG VS GOLEM: 36%-46% | CNTR: 10%", kOverlayUnitAccent);
        draw_text_5x7(want.data(), W, H, 8, 148, "TERRAIN: FORD | MOVE: -2 (MUD)", kOverlayTerrainText);
        EXPECT_EQ(f.px, want.px) << c.name;
        // The brackets and '|' have no ink: the box fill shows through where they stand.
        EXPECT_EQ(f.at(8 + 6 * 7, 126 + 3), kOverlayPanelFill) << c.name;
    }
}

// ---- input display ----

TEST(InputDisplay, LayoutAtFrameZero) {
    Frame f;
    // Frame 0, neither recording nor playing: the text is "F0" with no label before it.
    draw_input_display(f.data(), W, H, 0, 0, false, false);
    const std::map<uint32_t, char> key = {{kOverlayPanelFill, '_'}, {kOverlayAccent, '='},
                                          {kOverlayKeyUp, 'k'},     {kOverlayFrameText, 'f'}};
    // Panel from x 105 to 236.
    EXPECT_EQ(f.art(103, 2, 4, 1, key)[0], "..==");
    // The right edge is column 236 and the bottom accent row is 14, so the panel ends three
    // columns short of the image's right side.
    EXPECT_EQ(f.art(235, 14, 4, 1, key)[0], "==..");
    EXPECT_EQ(f.at(105, 15), kBlank);
    EXPECT_EQ(f.at(105, 1), kBlank);
    // "F0" from x 108: F's first column is full.
    for (int y = 5; y < 12; ++y) EXPECT_EQ(f.at(108, y), kOverlayFrameText);
    // "F0" starts three columns inside the panel's left edge, at 105 + 3 = 108.
    EXPECT_EQ(f.at(107, 5), kOverlayPanelFill);
    // Key boxes at 124, 135, ..., 223, 10 pixels wide, one panel column between them.
    for (int i = 0; i < 10; ++i) {
        // Box i spans columns 124 + 11 * i to that plus 9 and rows 4 to 12; box 9 ends at 232.
        const int left = 124 + 11 * i;
        EXPECT_EQ(f.at(left, 4), kOverlayKeyUp) << i;
        EXPECT_EQ(f.at(left + 9, 12), kOverlayKeyUp) << i;
        EXPECT_EQ(f.at(left - 1, 8), kOverlayPanelFill) << i;
        EXPECT_EQ(f.at(left, 3), kOverlayPanelFill) << i;
        EXPECT_EQ(f.at(left, 13), kOverlayPanelFill) << i;
    }
    // Between box 9's right column 232 and the border at 235 the panel shows fill.
    EXPECT_EQ(f.at(233, 8), kOverlayPanelFill);
}

TEST(InputDisplay, RecordingAtFrame12345) {
    Frame f;
    draw_input_display(f.data(), W, H, 0, 12345, true, false);
    // 240 - 36 for "F12345" - 26 for "REC" and its gap - 123 puts the left edge at 55, so the
    // panel widens to the left as its texts grow.
    EXPECT_EQ(f.at(54, 2), kBlank);
    EXPECT_EQ(f.at(55, 2), kOverlayAccent);
    // "REC" from x 58: R's first column is full.
    for (int y = 5; y < 12; ++y) EXPECT_EQ(f.at(58, y), kOverlayRecText) << y;
    EXPECT_EQ(f.at(57, 5), kOverlayPanelFill);
    // "F12345" from x 84.
    for (int y = 5; y < 12; ++y) EXPECT_EQ(f.at(84, y), kOverlayFrameText) << y;
    // The frame text starts at 58 + 18 + 8 = 84: three label characters at six pixels each plus an
    // eight-pixel gap.
    EXPECT_EQ(f.at(83, 5), kOverlayPanelFill);
    EXPECT_EQ(f.at(124, 4), kOverlayKeyUp);  // boxes do not move

    Frame both;
    draw_input_display(both.data(), W, H, 0, 12345, true, true);
    // Equal frames show that with both flags only the REC label is drawn.
    EXPECT_EQ(both.px, f.px);  // recording wins over playing
}

TEST(InputDisplay, PlayingUsesTheCyanLabel) {
    Frame f;
    draw_input_display(f.data(), W, H, 0, 7, false, true);
    // "F7": x0 = 240 - 12 - 32 - 123 = 73; "PLAY" at 76, frame text at 108.
    EXPECT_EQ(f.at(72, 2), kBlank);
    EXPECT_EQ(f.at(73, 2), kOverlayAccent);
    // The PLAY label uses the cursor-text colour rather than the REC colour.
    for (int y = 5; y < 12; ++y) EXPECT_EQ(f.at(76, y), kOverlayCursorText) << y;
    for (int y = 5; y < 12; ++y) EXPECT_EQ(f.at(108, y), kOverlayFrameText) << y;
}

TEST(InputDisplay, HeldKeysLightTheirBoxes) {
    Frame f;
    // 0x041 sets bits 0 and 6, and boxes 0 and 4 light: box 4 follows bit 0 and box 0 bit 6.
    draw_input_display(f.data(), W, H, 0x041, 0, false, false);  // A and Up
    for (int i = 0; i < 10; ++i) {
        const uint32_t want = (i == 0 || i == 4) ? kOverlayKeyDown : kOverlayKeyUp;
        EXPECT_EQ(f.at(124 + 11 * i, 4), want) << i;
    }
    // Box 0's label '^' has no ink: the whole box is the pressed colour.
    for (int y = 4; y <= 12; ++y)
        for (int x = 124; x < 134; ++x) ASSERT_EQ(f.at(x, y), kOverlayKeyDown) << x << "," << y;
    // 'A' in box 4 (left 168) from x 171 in white; 'B' in box 5 in the released grey.
    EXPECT_EQ(f.at(171, 7), kOverlayUnitText);
    // Box 5 starts at 179, so its 'B' starts at 182; released labels use their own grey.
    EXPECT_EQ(f.at(182, 5), kOverlayKeyUpLabel);

    Frame select;
    draw_input_display(select.data(), W, H, 0x004, 0, false, false);
    // 0x004 lights box 9 at 124 + 99 = 223 while box 8 at 212 stays released.
    EXPECT_EQ(select.at(124 + 99, 4), kOverlayKeyDown);
    EXPECT_EQ(select.at(124 + 88, 4), kOverlayKeyUp);
}

TEST(InputDisplay, NothingWhenTheTextsDoNotFit) {
    struct Case {
        const char* name;
        int32_t width;
        uint64_t frame;
        bool drawn;
    };
    // With "F0" and no label the panel needs 12 + 123 = 135 columns, so width 135 gives left edge
    // 0 and 134 would give -1; UINT64_MAX prints as "F" plus 20 digits, 126 pixels, and 240 - 126
    // - 123 = -9.
    const Case cases[] = {
        {"just fits", 135, 0, true},  // x0 = 0
        {"one pixel short", 134, 0, false},
        {"largest frame number on 240", W, UINT64_MAX, false},
    };
    for (const Case& c : cases) {
        Frame f(c.width, H);
        // All ten keys pressed; changed() only asks whether anything was drawn at all.
        draw_input_display(f.data(), c.width, H, 0x3FF, c.frame, false, false);
        EXPECT_EQ(f.changed() > 0, c.drawn) << c.name;
    }
    // Unlike a panel too wide for the image, one too short for it is still drawn, cut at the
    // bottom row.
    Frame low(W, 8);  // rows 8 to 14 are off the image
    draw_input_display(low.data(), W, 8, 0, 0, false, false);
    EXPECT_EQ(low.at(105, 2), kOverlayAccent);
    EXPECT_EQ(low.at(124, 7), kOverlayKeyUp);
}

// ---- pointer arrow ----

const Art kArrow = {
    "X         ", "XX        ", "XOX       ", "XOOX      ", "XOOOX     ", "XOOOOX    ", "XOOOOOX   ",
    "XOOOOOOX  ", "XOOOOOOOX ", "XOOOOXXXXX", "XOOX XOX  ", "XOX   XOX ", "XX    XOX ", "X      XX ",
};

// The arrow's expected art for the window at (x, y), clipped by the image.
Art arrow_window(int x0, int y0, int ax, int ay, int w, int h) {
    // (ax, ay) is the arrow's top-left corner, so kArrow row r, column c lands at (ax + c, ay +
    // r).
    Art rows;
    for (int y = y0; y < y0 + h; ++y) {
        std::string row;
        for (int x = x0; x < x0 + w; ++x) {
            const int r = y - ay, c = x - ax;
            // Outside the 10 x 14 arrow, and on its spaces, the expected character is '.',
            // matching art()'s mark for a pixel left blank, so spaces are transparent.
            const char ch = (r >= 0 && r < 14 && c >= 0 && c < 10) ? kArrow[size_t(r)][size_t(c)] : ' ';
            row += ch == ' ' ? '.' : ch;
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(MouseArrow, ShapeAndColours) {
    Frame f;
    draw_mouse_arrow(f.data(), W, H, 20, 30);
    // The 14 x 18 window from (18, 28) leaves a two-pixel blank margin round the arrow at (20,
    // 30), catching any stray pixel just outside it; the outline 0x00000000 and inside 0x00FFFFFF
    // both have a zero top byte.
    EXPECT_EQ(f.art(18, 28, 14, 18, {{0x00000000, 'X'}, {0x00FFFFFF, 'O'}}), arrow_window(18, 28, 20, 30, 14, 18));
}

TEST(MouseArrow, ClippedAtTheEdges) {
    struct Case {
        const char* name;
        int32_t x, y;
    };
    // At (235, 150) columns 235 to 239 and rows 150 to 159 remain, 5 of 10 columns and 10 of 14
    // rows; (-4, -6) keeps its lower right part and (300, -100) nothing.
    const Case cases[] = {{"bottom right", 235, 150}, {"top left", -4, -6}, {"outside", 300, -100}};
    for (const Case& c : cases) {
        Frame f;
        draw_mouse_arrow(f.data(), W, H, c.x, c.y);
        EXPECT_EQ(f.art(0, 0, W, H, {{0x00000000, 'X'}, {0x00FFFFFF, 'O'}}), arrow_window(0, 0, c.x, c.y, W, H))
            << c.name;
    }
    Frame f;
    draw_mouse_arrow(f.data(), W, H, 235, 150);
    int lo_x = W, lo_y = H;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (f.at(x, y) != kBlank) lo_x = std::min(lo_x, x), lo_y = std::min(lo_y, y);
    // The first drawn pixel is the given point itself, so the point is the arrow's tip and
    // top-left corner, not its centre.
    EXPECT_EQ(lo_x, 235);
    EXPECT_EQ(lo_y, 150);
}

// ---- tile brackets ----

TEST(TileBrackets, FourCornersAroundTheTile) {
    Frame f;
    // Tile (2, 1) with no scroll covers x 32 to 47 and y 16 to 31, so each tile is 16 pixels
    // square; the window from (31, 15) adds one blank pixel on every side.
    draw_tile_brackets(f.data(), W, H, 2, 1, 0, 0, kTileBracketColour);
    EXPECT_EQ(f.art(31, 15, 18, 18, {{kTileBracketColour, '#'}}), (Art{
                                                                        "..................",
                                                                        ".####........####.",
                                                                        ".#..............#.",
                                                                        ".#..............#.",
                                                                        ".#..............#.",
                                                                        "..................",
                                                                        "..................",
                                                                        "..................",
                                                                        "..................",
                                                                        "..................",
                                                                        "..................",
                                                                        "..................",
                                                                        "..................",
                                                                        ".#..............#.",
                                                                        ".#..............#.",
                                                                        ".#..............#.",
                                                                        ".####........####.",
                                                                        "..................",
                                                                    }));
    // Each corner is an L of seven pixels: four along the top or bottom row and three more along
    // the side column.
    EXPECT_EQ(f.changed(), 4 * 7);
}

TEST(TileBrackets, PartlyVisibleSquaresKeepTheirVisibleArms) {
    struct Case {
        const char* name;
        int32_t tile_x, tile_y;
        uint32_t scroll_x, scroll_y;
        int pixels;        // brackets pixels inside the image
        int probe_x, probe_y;  // one pixel that must be drawn (-1: none)
    };
    // The square's left edge is tile_x * 16 - scroll_x in wrapping 32-bit arithmetic: scroll
    // 0xFFFFFFF8 counts as -8, giving 8, and tile -1 under 0xFFFFFFF0 gives -16 + 16 = 0; at ox
    // -15 only column 15 shows, four pixels of each right corner, 8 in all.
    const Case cases[] = {
        {"left edge, ox -8: right corners only", 0, 0, 8, 0, 14, 7, 0},
        {"ox -16: nothing", 0, 0, 16, 0, 0, -1, -1},
        {"ox -15: right-hand column only", 0, 0, 15, 0, 8, 0, 3},
        {"last tile on screen", 14, 9, 0, 0, 28, 239, 159},
        {"right edge, ox 232: left corners only", 15, 0, 8, 0, 14, 232, 0},
        {"ox 240: nothing", 15, 0, 0, 0, 0, -1, -1},
        {"oy 160: nothing", 0, 10, 0, 0, 0, -1, -1},
        {"scroll wraps round: ox 8", 0, 0, 0xFFFFFFF8u, 0, 28, 8, 0},
        {"negative tile under scroll", -1, 0, 0xFFFFFFF0u, 0, 28, 0, 0},
    };
    for (const Case& c : cases) {
        Frame f;
        draw_tile_brackets(f.data(), W, H, c.tile_x, c.tile_y, c.scroll_x, c.scroll_y, 0xFFABCDEF);
        EXPECT_EQ(f.changed(), c.pixels) << c.name;
        // probe_x -1 marks the cases where nothing is drawn, so there is no pixel to check.
        if (c.probe_x >= 0) {
            EXPECT_EQ(f.at(c.probe_x, c.probe_y), 0xFFABCDEFu) << c.name;
        }
    }
    Frame left;
    draw_tile_brackets(left.data(), W, H, 0, 0, 8, 0, 0xFFABCDEF);
    // At ox -8 the square covers x -8 to 7: only the right corners remain, their horizontal arms
    // at columns 4 to 7 and side arms at column 7.
    EXPECT_EQ(left.art(0, 0, 9, 16, {{0xFFABCDEF, '#'}}), (Art{
                                                              "....####.", ".......#.", ".......#.", ".......#.",
                                                              ".........", ".........", ".........", ".........",
                                                              ".........", ".........", ".........", ".........",
                                                              ".......#.", ".......#.", ".......#.", "....####.",
                                                          }));
}

TEST(Overlays, NullOrEmptyImagesAreIgnored) {
    ProbeState probe;
    probe.cursor_found = true;
    // Each routine must return without touching memory for a null image or a zero or negative
    // dimension, even with every key held and recording on.
    draw_tactical_hud(nullptr, W, H, probe);
    draw_input_display(nullptr, W, H, 0x3FF, 1, true, false);
    draw_mouse_arrow(nullptr, W, H, 0, 0);
    draw_tile_brackets(nullptr, W, H, 0, 0, 0, 0, 1);
    Frame f;
    draw_tactical_hud(f.data(), 0, H, probe);
    draw_input_display(f.data(), W, 0, 0x3FF, 1, true, false);
    draw_mouse_arrow(f.data(), -1, H, 0, 0);
    draw_tile_brackets(f.data(), W, -5, 0, 0, 0, 0, 1);
    EXPECT_EQ(f.changed(), 0);
}

}  // namespace
