// The navigator on the demo cartridge: its generated symbol table, exact steering through the
// cursor bytes in IWRAM, the learned cursor sprite without them, clicks and scrolling.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

#include "../../demo/demo_layout.h"
#include "app/map_view.h"
#include "backend/mgba_layer.h"
#include "backend/mgba_probe_backend.h"
#include "core/console.h"
#include "core/sha1.h"
#include "nav/map_navigator.h"
#include "nav_fixtures.h"
#include "test_support.h"

namespace {

using namespace navtest::keys;

const std::string kDemoDir = KQ_BUILD_DIR "/demo";
const std::string kDemoRom = kDemoDir + "/demo.gba";

std::string demo_sha1() {
    const std::string bytes = kqtest::read_file(kDemoRom);
    return sha1_hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class DemoNavigation : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("KQ_NAV_DEBUG");
        core_ = kq_mgba_create(kDemoRom.c_str(), video_.data(), 240);
        ASSERT_NE(core_, nullptr);
        probe_.attach(core_);
        for (int i = 0; i < 60; ++i) kq_mgba_run_frame(core_, 0);
    }
    void TearDown() override { kq_mgba_destroy(core_); }

    // Loads the table from a working folder, as set-up does; returns the lines printed.
    std::string load_table(const std::string& folder) {
        kqtest::ScopedCwd cwd(folder);
        EXPECT_TRUE(cwd.ok());
        kq::ConsoleCapture capture;
        nav_.load_symbol_table(demo_sha1());
        return capture.out();
    }
    // One loop pass: the map-view flag, the navigator's keys OR-ed with the player's, one frame.
    GbaKeys pass(const InputFrame& in) {
        nav_.map_cursor_active = compute_map_view(probe_, nav_.table.cursor.x_addr, nav_.table.cursor.y_addr);
        const GbaKeys keys = static_cast<GbaKeys>(in.keys | nav_.update(in));
        kq_mgba_run_frame(core_, keys);
        return keys;
    }
    // The pointer over map tile (tx, ty) at the current scroll.
    InputFrame pointing_at(int tx, int ty, bool moved) {
        return navtest::pointer_at(16 * tx + 8 - hofs(), 16 * ty + 8 - vofs(), moved);
    }
    // Points at the tile and runs passes until the cursor stands on it; the passes used, or -1.
    int walk_to(int tx, int ty, int max_passes) {
        for (int p = 0; p < max_passes; ++p) {
            if (col() == tx && row() == ty) return p;
            pass(pointing_at(tx, ty, p == 0));
        }
        return col() == tx && row() == ty ? max_passes : -1;
    }
    int col() { return static_cast<int>(kq_mgba_read16(core_, kqdemo::kCursorCol)); }
    int row() { return static_cast<int>(kq_mgba_read16(core_, kqdemo::kCursorRow)); }
    int hofs() { return static_cast<int>(kq_mgba_read16(core_, kRegBg2hofs)); }
    int vofs() { return static_cast<int>(kq_mgba_read16(core_, kRegBg2vofs)); }

    std::vector<uint32_t> video_ = std::vector<uint32_t>(240 * 160);
    mCore* core_ = nullptr;
    kq::MgbaProbeBackend probe_;
    MapNavigator nav_{&probe_};
};

TEST_F(DemoNavigation, GeneratedTableDescribesTheDemo) {
    const std::string name = "data/symbols/" + lower(demo_sha1()) + ".ini";
    EXPECT_EQ(load_table(kDemoDir), "[nav] loaded symbol table " + name +
                                        "\n[nav] steering mode: exact tile coordinates (mined cursor addresses found)\n");
    EXPECT_EQ(nav_.table.cursor.x_addr, kqdemo::kCursorCol);
    EXPECT_EQ(nav_.table.cursor.y_addr, kqdemo::kCursorRow);
    const NavContext& map = nav_.table.find_context(NavContextId::MapView);
    EXPECT_EQ(map.indicator_tile, kqdemo::kCursorTile);
    EXPECT_EQ(map.indicator_palette, kqdemo::kCursorPalette);
    EXPECT_EQ(map.scroll_bg, 2);
    EXPECT_TRUE(map.steerable);
    const NavContext& menu = nav_.table.find_context(NavContextId::ListMenu);
    EXPECT_EQ(menu.id, NavContextId::ListMenu);
    EXPECT_EQ(menu.indicator_tile, kqdemo::kMenuHandTile);
    EXPECT_FALSE(menu.steerable);

    EXPECT_EQ(nav_.table.detect_context(probe_), NavContextId::MapView);
    const CursorTile tile = read_cursor_tile(probe_, nav_.table.cursor);
    EXPECT_TRUE(tile.found);
    EXPECT_EQ(tile.x, kqdemo::kStartCol);
    EXPECT_EQ(tile.y, kqdemo::kStartRow);
    EXPECT_TRUE(compute_map_view(probe_, nav_.table.cursor.x_addr, nav_.table.cursor.y_addr));

    kq_mgba_run_frame(core_, 0x008);  // Start opens the list menu
    for (int i = 0; i < 4; ++i) kq_mgba_run_frame(core_, 0);
    EXPECT_EQ(nav_.table.detect_context(probe_), NavContextId::ListMenu);
    EXPECT_FALSE(compute_map_view(probe_, nav_.table.cursor.x_addr, nav_.table.cursor.y_addr));
}

TEST_F(DemoNavigation, PointingWalksTheCursorAndClicksGiveAndTakeBackOrders) {
    load_table(kDemoDir);
    const int tx = kqdemo::kStartCol + 5, ty = kqdemo::kStartRow + 3;
    const int used = walk_to(tx, ty, 120);  // two seconds
    EXPECT_GE(used, 0) << "cursor at " << col() << "," << row();
    // It stays there while the pointer rests.
    for (int p = 0; p < 30; ++p) pass(pointing_at(tx, ty, false));
    EXPECT_EQ(col(), tx);
    EXPECT_EQ(row(), ty);

    // The unit at (8, 6): walk back to it, then click.
    ASSERT_GE(walk_to(8, 6, 120), 0);
    const uint32_t orders = kq_mgba_read16(core_, kqdemo::kOrderCount);
    InputFrame click = pointing_at(8, 6, false);
    click.samples[0].click_left = 1;
    pass(click);
    pass(pointing_at(8, 6, false));
    EXPECT_EQ(kq_mgba_read16(core_, kqdemo::kOrderCount), orders + 1);
    EXPECT_EQ(kq_mgba_read8(core_, kqdemo::kLastOrder), 3u);
    InputFrame right = pointing_at(8, 6, false);
    right.samples[0].click_right = 1;
    pass(right);
    pass(pointing_at(8, 6, false));
    EXPECT_EQ(kq_mgba_read8(core_, kqdemo::kLastOrder), 0xFFu);
}

TEST_F(DemoNavigation, HeldDpadWinsOverThePointer) {
    load_table(kDemoDir);
    pass(pointing_at(kqdemo::kStartCol + 5, kqdemo::kStartRow, true));
    for (int p = 0; p < 40; ++p) {
        InputFrame in = pointing_at(kqdemo::kStartCol + 5, kqdemo::kStartRow, false);
        in.keys = in.dpad_held = navtest::kDown;
        EXPECT_EQ(pass(in) & (kRight | navtest::kLeft), 0) << "pass " << p;
    }
    EXPECT_EQ(col(), kqdemo::kStartCol + 1) << "only the first armed pass steered";
    EXPECT_GT(row(), kqdemo::kStartRow);
}

TEST_F(DemoNavigation, PointerAtTheRightEdgeScrollsTheMap) {
    load_table(kDemoDir);
    const int start_hofs = hofs();
    pass(navtest::pointer_at(239, 80, true));
    for (int p = 0; p < 90; ++p) pass(navtest::pointer_at(239, 80, false));
    EXPECT_GT(hofs(), start_hofs);
}

TEST_F(DemoNavigation, MiddleDragToTheLeftPansRight) {
    load_table(kDemoDir);
    const int start_hofs = hofs();
    for (int p = 0; p < 90; ++p) {
        InputFrame in = navtest::pointer_at(120, 80, false);  // not armed: no steering toward it
        in.samples[0].held_middle = 1;
        in.samples[0].dx = -3;
        pass(in);
    }
    EXPECT_GT(col(), kqdemo::kStartCol);
    EXPECT_GT(hofs(), start_hofs);
}

// A working folder whose table for the demo lacks the [Cursor] section (and, when asked, the
// map's cursor signature), so the cursor has to be found in OAM.
std::string table_without_cursor(const kqtest::TempDir& dir, bool drop_signature) {
    const std::string name = "data/symbols/" + lower(demo_sha1()) + ".ini";
    std::string text = kqtest::read_file(kDemoDir + "/" + name);
    text = text.substr(0, text.find("[Cursor]"));
    if (drop_signature) text = std::regex_replace(text, std::regex("indicator_(tile|palette)=[0-9]+\n"), "");
    ::mkdir(dir.file("data").c_str(), 0700);
    ::mkdir(dir.file("data/symbols").c_str(), 0700);
    kqtest::write_file(dir.file(name), text);
    return dir.path();
}

TEST_F(DemoNavigation, WithoutCursorAddressesTheTrackerLearnsTheSpriteFromDpadMoves) {
    kqtest::TempDir dir;
    EXPECT_NE(load_table(table_without_cursor(dir, true)).find("OAM correlation fallback"), std::string::npos);
    // The player taps Right three times.
    for (int tap = 0; tap < 3; ++tap) {
        for (int f = 0; f < 8; ++f) {
            InputFrame in;
            if (f < 3) in.keys = in.dpad_held = kRight;
            pass(in);
        }
    }
    EXPECT_EQ(col(), kqdemo::kStartCol + 3);
    EXPECT_TRUE(nav_.tracker.locked);
    EXPECT_EQ(nav_.tracker.sig_tile, kqdemo::kCursorTile);
    EXPECT_EQ(nav_.tracker.sig_palette, kqdemo::kCursorPalette);

    const int tx = col() + 5, ty = row() + 3;
    nav_.debug = true;  // as KQ_NAV_DEBUG=1 does; the next update is call 61, which prints
    nav_.frame = 60;
    kq::ConsoleCapture capture;
    const int used = walk_to(tx, ty, 180);
    EXPECT_GE(used, 0) << "cursor at " << col() << "," << row();
    EXPECT_NE(capture.out().find("ctx=MapView mode=oam-fallback locked=1 sig(tile=4,pal=1) oam_index=0"),
              std::string::npos)
        << capture.out();
}

TEST_F(DemoNavigation, ContextSignatureStandsInForCursorAddresses) {
    kqtest::TempDir dir;
    load_table(table_without_cursor(dir, false));
    const int tx = kqdemo::kStartCol - 3, ty = kqdemo::kStartRow + 2;
    EXPECT_GE(walk_to(tx, ty, 120), 0) << "cursor at " << col() << "," << row();
    EXPECT_TRUE(nav_.tracker.locked);
    EXPECT_EQ(nav_.last_match.oam_index, 0u);
}

// Where the pointer rests, the cursor stops, whatever the camera does meanwhile: with the exact
// cursor bytes, with the table's cursor sprite, and with a sprite learned from the steering.
TEST_F(DemoNavigation, StillPointerStopsTheCursorAtItsTile) {
    struct Case {
        const char* what;
        bool cursor_bytes, signature;
        int x, y;
        int min_col, max_col;
    };
    const std::vector<Case> cases = {
        {"exact, right of the camera margin", true, true, 225, 100, 14, 14},
        {"exact, left", true, true, 40, 40, 2, 2},
        {"sprite, left", false, true, 60, 80, 2, 4},
        {"sprite, right", false, true, 200, 80, 11, 13},
        {"learned sprite, left", false, false, 60, 80, 1, 5},
        {"learned sprite, right", false, false, 200, 80, 9, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        nav_ = MapNavigator(&probe_);
        kqtest::TempDir dir;
        load_table(c.cursor_bytes ? kDemoDir : table_without_cursor(dir, !c.signature));
        pass(navtest::pointer_at(c.x, c.y, true));
        for (int p = 0; p < 150; ++p) pass(navtest::pointer_at(c.x, c.y, false));
        const int settled = col();
        for (int p = 0; p < 60; ++p) pass(navtest::pointer_at(c.x, c.y, false));  // 3.5 s in all
        EXPECT_EQ(col(), settled);
        EXPECT_GE(col(), c.min_col);
        EXPECT_LE(col(), c.max_col);
    }
}

// Moving onto a unit and clicking at once orders that unit, in both steering modes.
TEST_F(DemoNavigation, ClickAtOnceActsOnTheClickedTile) {
    for (const bool cursor_bytes : {true, false}) {
        SCOPED_TRACE(cursor_bytes ? "exact" : "sprite");
        TearDown();
        SetUp();
        nav_ = MapNavigator(&probe_);
        kqtest::TempDir dir;
        load_table(cursor_bytes ? kDemoDir : table_without_cursor(dir, false));
        const uint32_t orders = kq_mgba_read16(core_, kqdemo::kOrderCount);
        InputFrame click = pointing_at(8, 6, true);
        click.samples[0].click_left = 1;
        pass(click);
        for (int p = 0; p < 60; ++p) pass(pointing_at(8, 6, false));
        EXPECT_EQ(col(), 8);
        EXPECT_EQ(row(), 6);
        EXPECT_EQ(kq_mgba_read16(core_, kqdemo::kOrderCount), orders + 1);
        EXPECT_EQ(kq_mgba_read8(core_, kqdemo::kLastOrder), 3u);
    }
}

// A middle drag of the pointer to the left pans right, and nothing walks back after it.
TEST_F(DemoNavigation, MiddleDragOfAMovingPointerPans) {
    load_table(kDemoDir);
    for (int p = 0; p < 20; ++p) {
        InputFrame in = navtest::pointer_at(120 - 2 * p, 88, true);
        in.samples[0].held_middle = 1;
        in.samples[0].dx = p == 0 ? 0 : -2;
        pass(in);
    }
    const int released = col();
    EXPECT_GT(released, kqdemo::kStartCol);
    for (int p = 0; p < 60; ++p) pass(navtest::pointer_at(82, 88, false));
    EXPECT_EQ(col(), released);
}

}  // namespace
