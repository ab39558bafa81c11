// Map navigation in the running loop on the demo: the symbol table's start-up lines, the pointer
// walking the cursor, clicks, edge scrolling and dragging, the mouse switch, the D-pad's priority
// and the learned cursor sprite without cursor addresses.
#include <cstdlib>

#include "core/console.h"
#include "core/sha1.h"
#include "loop_fixture.h"

namespace {

using looptest::kKeyA;
namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

std::string lower_sha1_of(const std::string& path) {
    const std::string bytes = kqtest::read_file(path);
    std::string sha1 = sha1_hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    for (char& c : sha1) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return sha1;
}

class LoopNavigation : public looptest::DemoLoop {
protected:
    std::string table_path() { return "data/symbols/" + lower_sha1_of(demo_) + ".ini"; }
    // Runs passes until the cursor stands on (tx, ty), pointing at it; false after `max_passes`.
    bool walk_to(GameLoop& loop, int tx, int ty, int max_passes) {
        for (int p = 0; p < max_passes; ++p) {
            if (col(loop) == tx && row(loop) == ty) return true;
            point_at_tile(loop, tx, ty);
            passes(loop, 1);
        }
        return col(loop) == tx && row(loop) == ty;
    }
    // Lets the pointer rest off the picture so it disarms.
    void pointer_away() { input_.cursor.reset(); }
};

// What the table in the working folder gives at start-up, and whether orders are captured.
TEST_F(LoopNavigation, SymbolTableDecidesStartUpLinesAndMapView) {
    const std::string path = table_path();
    const std::string table = kqtest::read_file(path);
    std::string other_rom = table;
    other_rom.replace(other_rom.find("sha1=") + 5, 40, std::string(40, '0'));
    struct Case {
        const char* name;
        std::string file;  // empty: no table
        std::vector<std::string> lines;
        bool map_view;
    };
    const Case cases[] = {
        {"table", table,
         {"[nav] loaded symbol table " + path + "\n",
          "[nav] steering mode: exact tile coordinates (mined cursor addresses found)\n"},
         true},
        {"none", "",
         {"[nav] no symbol table (cannot open symbol table: " + path + "); using correlation tracking\n",
          "[nav] steering mode: OAM correlation fallback (no mined cursor addresses)\n"},
         false},
        {"other ROM", other_rom,
         {"[nav] symbol table ROM mismatch; using correlation tracking\n",
          "[nav] steering mode: OAM correlation fallback (no mined cursor addresses)\n"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        if (!c.file.empty()) kqtest::write_file(path, c.file);
        kq::ConsoleCapture console;
        auto loop = start();
        for (const std::string& line : c.lines) EXPECT_TRUE(has(console.out(), line)) << console.out();
        tap(*loop, kKeyA);
        EXPECT_EQ(orders(*loop), 1u);  // the game takes the order either way
        EXPECT_EQ(loop->undo_stack().count(), c.map_view ? 1 : 0);
        loop->tear_down();
    }
}

TEST_F(LoopNavigation, PointerWalksTheCursorAndClicksOrderAndTakeBack) {
    auto loop = start();
    ASSERT_EQ(col(*loop), kqdemo::kStartCol);
    tap(*loop, kqp::vk::kUp);
    tap(*loop, kqp::vk::kUp);
    ASSERT_EQ(row(*loop), kqdemo::kStartRow - 2);
    // Five tiles right and three down, within two seconds of passes.
    EXPECT_TRUE(walk_to(*loop, col(*loop) + 5, row(*loop) + 3, 120)) << col(*loop) << "," << row(*loop);

    // The unit at (8, 6): a left click orders it, a right click takes the order back.
    ASSERT_TRUE(walk_to(*loop, 8, 6, 120)) << col(*loop) << "," << row(*loop);
    const uint32_t before = orders(*loop);
    input_.keys_down.insert(kqp::vk::kLButton);
    passes(*loop, 2);
    input_.keys_down.clear();
    passes(*loop, 4);
    EXPECT_EQ(orders(*loop), before + 1);
    EXPECT_EQ(read8(*loop, kqdemo::kLastOrder), 3u);
    EXPECT_EQ(loop->undo_stack().count(), 1);  // a click's A is an order point too
    input_.keys_down.insert(kqp::vk::kRButton);
    passes(*loop, 2);
    input_.keys_down.clear();
    passes(*loop, 4);
    EXPECT_EQ(read8(*loop, kqdemo::kLastOrder), 0xFFu);
    EXPECT_EQ(read8(*loop, kqdemo::kUnits + 4 * 3 + 3), 0u);  // the unit may act again
}

TEST_F(LoopNavigation, EdgeRestAndMiddleDragScrollTheMap) {
    auto loop = start();
    ASSERT_EQ(read16(*loop, kqdemo::kScrollX), 0u);
    point_at_pixel(*loop, 120, 80);
    passes(*loop, 1);
    // The pointer resting at the right edge scrolls the map to the right.
    point_at_pixel(*loop, 239, 80);
    passes(*loop, 50);
    const uint32_t rested = read16(*loop, kqdemo::kScrollX);
    EXPECT_GT(rested, 0u);
    // A drag to the left pans on to the right (no edge keys while the button is held).
    input_.keys_down.insert(kqp::vk::kMButton);
    for (int x = 239; x > 180; x -= 3) {
        point_at_pixel(*loop, x, 80);
        passes(*loop, 1);
    }
    input_.keys_down.clear();
    EXPECT_GT(read16(*loop, kqdemo::kScrollX), rested);
}

TEST_F(LoopNavigation, HeldDpadWinsOverThePointer) {
    auto loop = start();
    tap(*loop, kqp::vk::kUp);
    tap(*loop, kqp::vk::kUp);
    point_at_tile(*loop, col(*loop) + 4, row(*loop));
    passes(*loop, 1);
    const int start_col = col(*loop);
    input_.keys_down.insert(kqp::vk::kLeft);
    passes(*loop, 40);
    input_.keys_down.clear();
    EXPECT_LT(col(*loop), start_col - 1);
}

class MouseOff : public LoopNavigation {
    std::string config_text() override { return "[Input]\nmouse_enabled = 0\n"; }
};

TEST_F(MouseOff, PointerDoesNothingWhenTheMouseIsSwitchedOff) {
    auto loop = start();
    tap(*loop, kqp::vk::kUp);
    tap(*loop, kqp::vk::kUp);
    const int c = col(*loop), r = row(*loop);
    EXPECT_FALSE(walk_to(*loop, c + 5, r + 3, 90));
    EXPECT_EQ(col(*loop), c);
    EXPECT_EQ(row(*loop), r);
    input_.keys_down.insert(kqp::vk::kRButton);
    passes(*loop, 2);
    input_.keys_down.clear();
    point_at_pixel(*loop, 239, 80);
    passes(*loop, 60);
    EXPECT_EQ(read16(*loop, kqdemo::kScrollX), 0u);
}

// Without cursor addresses the cursor sprite is followed in OAM, and pointing still walks it.
TEST_F(LoopNavigation, WithoutCursorAddressesTheSpriteIsFollowed) {
    const std::string path = table_path();
    std::string table = kqtest::read_file(path);
    table.erase(table.find("[Cursor]"));
    kqtest::write_file(path, table);
    ::setenv("KQ_NAV_DEBUG", "1", 1);
    kq::ConsoleCapture console;
    auto loop = start();
    ::unsetenv("KQ_NAV_DEBUG");
    EXPECT_TRUE(has(console.out(), "[nav] steering mode: OAM correlation fallback (no mined cursor addresses)\n"));
    tap(*loop, kqp::vk::kRight);
    tap(*loop, kqp::vk::kDown);
    tap(*loop, kqp::vk::kUp);
    tap(*loop, kqp::vk::kUp);
    tap(*loop, kqp::vk::kUp);
    passes(*loop, 60);
    EXPECT_TRUE(has(console.out(), "ctx=MapView mode=oam-fallback locked=1 sig(tile=4,pal=1)")) << console.out();
    const int tx = col(*loop) + 5, ty = row(*loop) + 3;
    EXPECT_TRUE(walk_to(*loop, tx, ty, 180)) << col(*loop) << "," << row(*loop);
    EXPECT_EQ(loop->undo_stack().count(), 0);
    tap(*loop, kKeyA);
    EXPECT_EQ(loop->undo_stack().count(), 0);  // no map-view flag without cursor addresses
}

}  // namespace
