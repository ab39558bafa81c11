// The side panel's lines and its drawing into a surface (no display needed).
#include "shell/side_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/frame_status.h"

namespace {

// Lines as "# " + text for a header and the bare text for a normal line.
std::vector<std::string> texts(const FrameStatus& status) {
    // Builds the lines from the status and prefixes headers with "# ", so a whole panel compares
    // as one vector of strings.
    std::vector<std::string> out;
    for (const SidebarLine& line : build_sidebar_lines(status)) {
        // Fails on any style other than the two the prefix can tell apart.
        EXPECT_TRUE(line.style == kSidebarNormal || line.style == kSidebarHeader);
        out.push_back((line.style == kSidebarHeader ? "# " : "") + line.text);
    }
    return out;
}

// The default status gives three sections, eleven lines in all, each label padded so its value
// starts at column 10.
const std::vector<std::string> kAllZero = {
    "# TACTICAL CONSOLE",
    "MODE      NORMAL",
    "VIEW      -",
    "CURSOR    -",
    "# TIME CONTROL",
    "UNDO      0/0 orders (Ctrl+Z)",
    "REWIND    0 states, 0s window",
    "# ENGINE",
    "SPEED     0%  0 fps",
    "FRAMES    0",
    "INPUT     ---- ------",
};

TEST(SidebarLines, AllZeroStatusGivesElevenLines) {
    EXPECT_EQ(texts(FrameStatus{}), kAllZero);
}

TEST(SidebarLines, EachFieldInItsLine) {
    // index names the line to check and count the total, since the replay section adds two lines
    // (header and entry) and a cheat count one, giving 13 or 12.
    struct Case {
        const char* name;
        std::function<void(FrameStatus&)> set;
        size_t index;  // into the lines
        std::string text;
        size_t count;  // lines in all
    };
    // Rounding cases: 4.5 seconds shows 5 and 4.49 shows 4, a NaN shows 0 and 1e12 is held at
    // 2147483647, the largest 32-bit int; speed 99.6 and 59.7 fps show 100% and 60.
    const Case cases[] = {
        {"rewind wins over fast-forward", [](FrameStatus& s) { s.rewinding = s.fast_forward = true; }, 1,
         "MODE      << REWIND", 11},
        {"fast-forward", [](FrameStatus& s) { s.fast_forward = true; }, 1, "MODE      >> FAST FWD", 11},
        {"map view", [](FrameStatus& s) { s.map_view = true; }, 2, "VIEW      MAP COMMAND", 11},
        {"cursor unknown hides its fields", [](FrameStatus& s) { s.cursor_x = 3, s.cursor_y = 12; }, 3,
         "CURSOR    -", 11},
        {"cursor known", [](FrameStatus& s) { s.cursor_known = true, s.cursor_x = 3, s.cursor_y = 12; }, 3,
         "CURSOR    (3, 12)", 11},
        {"cursor negative", [](FrameStatus& s) { s.cursor_known = true, s.cursor_x = -1, s.cursor_y = 0; }, 3,
         "CURSOR    (-1, 0)", 11},
        {"undo depth", [](FrameStatus& s) { s.undo_depth = 3, s.undo_capacity = 10; }, 5,
         "UNDO      3/10 orders (Ctrl+Z)", 11},
        {"rewind window 4.5 rounds up",
         [](FrameStatus& s) { s.rewind_depth = 42, s.rewind_window_seconds = 4.5, s.rewind_capacity = 99; }, 6,
         "REWIND    42 states, 5s window", 11},
        {"rewind window 4.49 rounds down", [](FrameStatus& s) { s.rewind_window_seconds = 4.49; }, 6,
         "REWIND    0 states, 4s window", 11},
        {"rewind window not a number", [](FrameStatus& s) { s.rewind_window_seconds = std::nan(""); }, 6,
         "REWIND    0 states, 0s window", 11},
        {"rewind window beyond 32 bits", [](FrameStatus& s) { s.rewind_window_seconds = 1e12; }, 6,
         "REWIND    0 states, 2147483647s window", 11},
        {"speed rounds both values", [](FrameStatus& s) { s.speed_percent = 99.6, s.fps = 59.7; }, 8,
         "SPEED     100%  60 fps", 11},
        {"frames in 64 bits", [](FrameStatus& s) { s.frames = 18446744073709551615ull; }, 9,
         "FRAMES    18446744073709551615", 11},
        {"recording", [](FrameStatus& s) { s.recording = true, s.replay_frame = 300, s.replay_total = 900; }, 11,
         "RECORDING  frame 300", 13},
        {"playing", [](FrameStatus& s) { s.playing = true, s.replay_frame = 120, s.replay_total = 900; }, 11,
         "PLAYBACK   120/900", 13},
        {"recording wins over playing",
         [](FrameStatus& s) { s.recording = s.playing = true, s.replay_frame = 7, s.replay_total = 9; }, 11,
         "RECORDING  frame 7", 13},
        {"replay header", [](FrameStatus& s) { s.playing = true; }, 10, "# REPLAY", 13},
        {"replay fields alone show nothing", [](FrameStatus& s) { s.replay_frame = 5, s.replay_total = 9; }, 10,
         "INPUT     ---- ------", 11},
        {"input follows the replay", [](FrameStatus& s) { s.playing = true; }, 12, "INPUT     ---- ------", 13},
        {"no cheats", [](FrameStatus& s) { s.cheat_count = 0; }, 10, "INPUT     ---- ------", 11},
        {"negative cheat count", [](FrameStatus& s) { s.cheat_count = -3; }, 10, "INPUT     ---- ------", 11},
        {"two cheats", [](FrameStatus& s) { s.cheat_count = 2; }, 11, "CHEATS    2 code(s) active", 12},
    };
    for (const Case& c : cases) {
        FrameStatus s;
        c.set(s);
        const std::vector<std::string> lines = texts(s);
        // ASSERT_EQ on the count stops this case before lines[c.index] could read past the end.
        ASSERT_EQ(lines.size(), c.count) << c.name;
        EXPECT_EQ(lines[c.index], c.text) << c.name;
    }
}

TEST(SidebarLines, ForecastSectionAfterCheats) {
    FrameStatus s;
    s.cheat_count = 1;
    s.forecast.valid = true;
    s.forecast.attacker = "A";
    s.forecast.defender = "B";
    s.forecast.damage_min = 10;
    s.forecast.damage_max = 20;
    s.forecast.counter = 5;
    s.forecast.attacker_hp = 9;    // not shown
    s.forecast.terrain_stars = 3;  // not shown
    std::vector<std::string> want = kAllZero;
    // The forecast section follows the CHEATS line: a header, the pairing "A vs B" and one line of
    // damage and counter percentages.
    want.insert(want.end(), {"CHEATS    1 code(s) active", "# FORECAST", "A vs B", "DMG 10-20%  CNTR 5%"});
    EXPECT_EQ(texts(s), want);

    s.forecast.valid = false;  // texts and numbers alone show nothing
    // 12 is the eleven default lines plus CHEATS, so the whole forecast section has gone.
    EXPECT_EQ(texts(s).size(), 12u);
}

TEST(SidebarLines, InputLineKeyGroups) {
    struct Case {
        GbaKeys keys;
        const char* shown;
    };
    // The first group shows ^, v, <, > for bits 0x40, 0x80, 0x20 and 0x10; the second shows A, B,
    // L, R for 0x1, 0x2, 0x200 and 0x100, then ST across two characters for 0x8.
    const Case cases[] = {
        {0x0000, "---- ------"},   {0x0040 | 0x0010 | 0x0002 | 0x0200, "^--> -BL---"},
        {0x0001 | 0x0008, "---- A---ST"}, {0x0100, "---- ---R--"},
        {0x0200, "---- --L---"},   {0x0004, "---- ------"},  // Select is not shown
        {0x0080 | 0x0020, "-v<- ------"}, {0x03FF, "^v<> ABLRST"},
        {0xFC00, "---- ------"},   // bits above L
    };
    for (const Case& c : cases) {
        FrameStatus s;
        s.keys = c.keys;
        // Index 10 is the INPUT line because keys alone add no lines to the default eleven.
        EXPECT_EQ(build_sidebar_lines(s)[10].text, std::string("INPUT     ") + c.shown) << std::hex << c.keys;
    }
}

// ---- drawing ----

bool is_background(uint32_t p) { return p == kPanelBackground; }

// Whether any pixel in rows y0..y1 (inclusive), columns x0..x1, is not the background.
bool has_ink(const kqp::Surface& s, int x0, int x1, int y0, int y1) {
    // Both ranges are inclusive.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!is_background(s.pixel(x, y))) return true;
    return false;
}

// Of the non-background pixels in the rows, the one furthest from the background.
uint32_t strongest_ink(const kqp::Surface& s, int y0, int y1) {
    // Distance is the sum of absolute RGB channel differences from the background, scanned from
    // the text column 14; starting at -1 lets the first pixel win, so a band of pure background
    // returns the background.
    uint32_t best = kPanelBackground;
    int best_distance = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = 14; x < s.width(); ++x) {
            const uint32_t p = s.pixel(x, y);
            int d = 0;
            for (int shift : {0, 8, 16}) d += std::abs(int((p >> shift) & 0xFF) - int((kPanelBackground >> shift) & 0xFF));
            if (d > best_distance) best = p, best_distance = d;
        }
    return best;
}

std::vector<int> rule_rows(const kqp::Surface& s) {
    std::vector<int> rows;
    for (int y = 0; y < s.height(); ++y)
        if (s.pixel(s.width() - 15, y) == kPanelSeparator) rows.push_back(y);
    return rows;
}

TEST(SidePanelDrawing, BackgroundStripRulesAndLinePositions) {
    auto panel = kqp::Surface::create(280, 320);
    ASSERT_NE(panel, nullptr);
    // Pre-filling white exposes any pixel the paint leaves uncovered, such as at column 279 or
    // below the text.
    panel->fill({0, 0, 280, 320}, 0xFFFFFF);
    paint_sidebar_panel(*panel, FrameStatus{});

    // Columns 0 and 1 are the accent stripe at the top, middle and bottom rows; column 2 and the
    // last column are background.
    for (int y : {0, 160, 319}) {
        EXPECT_EQ(panel->pixel(0, y), kPanelAccent) << y;
        EXPECT_EQ(panel->pixel(1, y), kPanelAccent) << y;
        EXPECT_EQ(panel->pixel(2, y), kPanelBackground) << y;
        EXPECT_EQ(panel->pixel(279, y), kPanelBackground) << y;
    }
    // Rules one pixel high under the three headers, from x 14 to w - 15.
    EXPECT_EQ(rule_rows(*panel), (std::vector<int>{38, 126, 194}));
    EXPECT_EQ(panel->pixel(14, 126), kPanelSeparator);
    EXPECT_EQ(panel->pixel(13, 126), kPanelBackground);
    // 266 = 280 - 14, one past the rule's end at w - 15.
    EXPECT_EQ(panel->pixel(266, 126), kPanelBackground);

    // Nothing above the first header's text and nothing left of the text column.
    EXPECT_FALSE(has_ink(*panel, 2, 279, 0, 21));
    EXPECT_FALSE(has_ink(*panel, 2, 13, 0, 319));
    // Text in each line's band: header orange, normal lines pale.
    const int tops[] = {22, 42, 62, 82, 110, 130, 150, 178, 198, 218, 238};
    for (int i = 0; i < 11; ++i) {
        const bool header = i == 0 || i == 4 || i == 7;
        EXPECT_TRUE(has_ink(*panel, 14, 279, tops[i], tops[i] + 14)) << "line " << i;
        const uint32_t ink = strongest_ink(*panel, tops[i], tops[i] + 14);
        const int r = int(ink >> 16) & 0xFF, g = int(ink >> 8) & 0xFF, b = int(ink) & 0xFF;
        // Header ink must be red-dominant with little blue; normal ink must be light in both red
        // and blue.
        if (header) EXPECT_TRUE(r > 160 && b < 100 && r > g) << "line " << i << std::hex << " ink " << ink;
        else EXPECT_TRUE(r > 140 && b > 140) << "line " << i << std::hex << " ink " << ink;
    }
    // Below the INPUT line the panel is empty.
    EXPECT_FALSE(has_ink(*panel, 2, 279, 260, 319));
}

TEST(SidePanelDrawing, RepaintLeavesNothingOfTheLastPass) {
    auto panel = kqp::Surface::create(280, 400);
    ASSERT_NE(panel, nullptr);
    FrameStatus replay;
    replay.recording = true;
    replay.cheat_count = 4;
    // Recording adds the REPLAY section and a nonzero cheat count the CHEATS line, pushing text
    // down to row 306 on a 400-row panel.
    paint_sidebar_panel(*panel, replay);
    // REPLAY header at 238: rule at 262; RECORDING 266, INPUT 286, CHEATS 306.
    EXPECT_EQ(rule_rows(*panel), (std::vector<int>{38, 126, 194, 262}));
    EXPECT_TRUE(has_ink(*panel, 14, 279, 306, 320));

    // The default status must wipe the fourth rule and all text below row 260 left by the previous
    // paint.
    paint_sidebar_panel(*panel, FrameStatus{});
    EXPECT_EQ(rule_rows(*panel), (std::vector<int>{38, 126, 194}));
    EXPECT_FALSE(has_ink(*panel, 2, 279, 260, 399));
}

TEST(SidePanelDrawing, ShortPanelCutsTheLinesOff) {
    auto panel = kqp::Surface::create(280, 100);
    ASSERT_NE(panel, nullptr);
    FrameStatus s;
    s.forecast = build_forecast(0, 1, 5, 0);
    s.playing = true;
    // On a 100-row panel only the first rule fits and the CURSOR line at 82 is cut at the bottom
    // row.
    paint_sidebar_panel(*panel, s);
    EXPECT_EQ(rule_rows(*panel), (std::vector<int>{38}));
    EXPECT_TRUE(has_ink(*panel, 14, 279, 82, 99));  // CURSOR line, partly cut
}

TEST(SidePanelRender, CopiedIntoTheTargetAtTheSidebarRectangle) {
    auto target = kqp::Surface::create(960, 640);
    ASSERT_NE(target, nullptr);
    SidePanelCache cache;
    ViewLayout layout;
    layout.picture = {0, 93, 680, 453};
    layout.sidebar = {680, 0, 280, 640};
    layout.sidebar_visible = true;
    // The cache makes a 280 x 640 surface to match the sidebar rectangle and copies it into the
    // target at x 680.
    render_sidebar_panel(cache, *target, FrameStatus{}, layout);
    ASSERT_NE(cache.surface, nullptr);
    EXPECT_EQ(cache.width, 280);
    EXPECT_EQ(cache.height, 640);
    // Column 679 belongs to the picture rectangle and must keep the target's starting value.
    EXPECT_EQ(target->pixel(679, 300), 0u);  // the picture side is untouched
    EXPECT_EQ(target->pixel(680, 300), kPanelAccent);
    EXPECT_EQ(target->pixel(682, 639), kPanelBackground);
    EXPECT_EQ(target->pixel(959, 0), kPanelBackground);
    // 265 is the rule's last column on a 280-wide panel, w - 15, so the copy puts it at 945.
    EXPECT_EQ(target->pixel(680 + 265, 126), kPanelSeparator);

    // Same size: the surface is kept. A new height: it is made again at that size.
    const kqp::Surface* first = cache.surface.get();
    render_sidebar_panel(cache, *target, FrameStatus{}, layout);
    // The same surface object shows the cache kept it when the size did not change.
    EXPECT_EQ(cache.surface.get(), first);
    // Only the height changes, 640 to 400, so the cache must make a surface of the new size rather
    // than reuse the taller one.
    layout.sidebar = {420, 0, 280, 400};
    auto small_target = kqp::Surface::create(700, 400);
    render_sidebar_panel(cache, *small_target, FrameStatus{}, layout);
    EXPECT_EQ(cache.height, 400);
    EXPECT_EQ(cache.surface->height(), 400);
    EXPECT_EQ(small_target->pixel(420, 399), kPanelAccent);
    EXPECT_EQ(small_target->pixel(419, 399), 0u);
}

TEST(SidePanelRender, EveryPassShowsExactlyAFreshPaintOfItsStatus) {
    // Passes whose lines change in place, sections that come and go, and texts that get
    // shorter or longer; after each the panel must equal a full paint of that status alone.
    std::vector<FrameStatus> passes(1);
    // Copies the latest status, applies one change and appends it, so each pass differs from the
    // one before only by that change.
    auto next = [&passes](const std::function<void(FrameStatus&)>& change) {
        FrameStatus s = passes.back();
        change(s);
        passes.push_back(s);
    };
    next([](FrameStatus& s) { s.frames = 1, s.keys = 0x0041; });
    next([](FrameStatus& s) { s.frames = 123456789, s.speed_percent = 250, s.fps = 149.3; });
    next([](FrameStatus& s) { s.recording = true, s.replay_frame = 40; });          // REPLAY appears
    next([](FrameStatus& s) { s.replay_frame = 41, s.cheat_count = 2; });            // CHEATS appears at the end
    next([](FrameStatus& s) { s.recording = false, s.playing = true; });             // same shape, new text
    next([](FrameStatus& s) { s.forecast = build_forecast(3, 7, 8, 2); });           // FORECAST appears
    next([](FrameStatus& s) { s.playing = false; });                                 // REPLAY goes, in the middle
    next([](FrameStatus& s) { s.forecast.valid = false, s.cheat_count = 0; });       // tail goes
    next([](FrameStatus& s) { s.forecast.attacker = std::string(80, 'W'), s.forecast.valid = true; });  // ellipsis
    // cursor_x 1000000 makes the cursor text longer than in any earlier pass.
    next([](FrameStatus& s) { s.rewinding = true, s.cursor_known = true, s.cursor_x = 1000000; });
    next([](FrameStatus& s) { s = FrameStatus{}; });

    auto target = kqp::Surface::create(560, 400);
    ASSERT_NE(target, nullptr);
    SidePanelCache cache;
    ViewLayout layout;
    layout.sidebar = {280, 0, 280, 400};
    // Both the cache surface and the target's sidebar region must match a fresh paint of this
    // status alone, so nothing from earlier passes may survive.
    for (size_t i = 0; i < passes.size(); ++i) {
        render_sidebar_panel(cache, *target, passes[i], layout);
        auto fresh = kqp::Surface::create(280, 400);
        paint_sidebar_panel(*fresh, passes[i]);
        int differing = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 280; ++x) {
                differing += cache.surface->pixel(x, y) != fresh->pixel(x, y);
                differing += target->pixel(280 + x, y) != fresh->pixel(x, y);
            }
        EXPECT_EQ(differing, 0) << "pass " << i;
    }
}

TEST(SidePanelRender, EmptySidebarDrawsAndCreatesNothing) {
    auto target = kqp::Surface::create(699, 640);
    ASSERT_NE(target, nullptr);
    SidePanelCache cache;
    // A default rectangle, a zero width and a negative height are all empty: no surface may be
    // created and the target keeps its starting pixels.
    for (const ViewRect& r : {ViewRect{}, ViewRect{699, 0, 0, 640}, ViewRect{699, 0, 280, -1}}) {
        ViewLayout layout;
        layout.sidebar = r;
        render_sidebar_panel(cache, *target, FrameStatus{}, layout);
        EXPECT_EQ(cache.surface, nullptr);
    }
    // Samples every seventh pixel in both directions.
    for (int y = 0; y < 640; y += 7)
        for (int x = 0; x < 699; x += 7) ASSERT_EQ(target->pixel(x, y), 0u);
}

TEST(SidePanelRender, RectanglePartlyOutsideTheTargetIsClipped) {
    auto target = kqp::Surface::create(800, 300);
    ASSERT_NE(target, nullptr);
    SidePanelCache cache;
    ViewLayout layout;
    layout.sidebar = {680, 0, 280, 640};  // wider and higher than the target
    render_sidebar_panel(cache, *target, FrameStatus{}, layout);
    // The copy is clipped to columns 680 to 799 and rows 0 to 299; at column 799, panel column
    // 119, row 38 still shows the first rule.
    EXPECT_EQ(target->pixel(680, 299), kPanelAccent);
    EXPECT_EQ(target->pixel(799, 40), kPanelBackground);
    EXPECT_EQ(target->pixel(799, 38), kPanelSeparator);
}

}  // namespace
