// The demo cartridge driven directly through mGBA: header, boot, the map-view
// conditions the program tests, cursor, scrolling, orders, menu, sound, SRAM,
// determinism and the generated symbol table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

// flags.h first: it decides the layout of struct mCore.
#include <mgba/flags.h>

#include <mgba/core/blip_buf.h>
#include <mgba/core/config.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>

#include "../../demo/demo_layout.h"
#include "core/ini_file.h"
#include "core/rom_image.h"
#include "core/sha1.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Key bits in the GBA KEYINPUT order that setKeys takes: A is bit 0, B bit 1, Start bit 3, and
// Right, Left, Up and Down bits 4 to 7.
constexpr uint16_t kA = 0x001, kB = 0x002, kStart = 0x008;
constexpr uint16_t kRight = 0x010, kLeft = 0x020, kUp = 0x040, kDown = 0x080;

// The ROM is read from the demo directory under the build tree named by KQ_BUILD_DIR.
const std::string kDemoDir = std::string(KQ_BUILD_DIR) + "/demo";
const std::string kRomPath = kDemoDir + "/demo.gba";

// Logger callback that discards every mGBA message.
void drop_log(struct mLogger*, int, enum mLogLevel, const char*, va_list) {}

// One mGBA core running the demo ROM with the built-in BIOS.
class DemoCore {
public:
    // Order matters here. The core is found and initialised, then default options are loaded, then
    // the video buffer is attached, and only then is the ROM loaded and the core reset. If any
    // step fails, the core is left with core_ null or loaded_ false, and ok() reports it.
    DemoCore() {
        // Static, so the logger passed to mLogSetDefaultLogger outlives every DemoCore.
        static mLogger quiet{drop_log, nullptr};
        mLogSetDefaultLogger(&quiet);
        core_ = mCoreFind(kRomPath.c_str());
        if (!core_) return;
        if (!core_->init(core_)) {
            // With core_ null, ok() is false and the destructor skips deinit.
            core_ = nullptr;
            return;
        }
        mCoreInitConfig(core_, nullptr);
        mCoreOptions options{};
        options.volume = 0x100;  // full volume (0 would mute the core)
        options.sampleRate = 32768;
        options.audioBuffers = 4096;
        mCoreConfigLoadDefaults(&core_->config, &options);
        mCoreLoadConfig(core_);
        // The stride of 240 pixels matches the 240×160 buffer.
        core_->setVideoBuffer(core_, pixels_.data(), 240);
        core_->setAudioBufferSize(core_, 4096);
        loaded_ = mCoreLoadFile(core_, kRomPath.c_str());
        if (!loaded_) return;
        core_->reset(core_);
        // After the reset, which sets the channels' own rates.
        for (int ch = 0; ch < 2; ++ch) {
            // Each stereo channel is resampled from the core's clock frequency to 32768 Hz, the
            // same rate set in the options.
            blip_set_rates(core_->getAudioChannel(core_, ch), core_->frequency(core_), 32768);
        }
    }
    ~DemoCore() {
        if (core_) {
            mCoreConfigDeinit(&core_->config);
            core_->deinit(core_);
        }
    }
    DemoCore(const DemoCore&) = delete;
    DemoCore& operator=(const DemoCore&) = delete;

    bool ok() const { return core_ && loaded_; }

    // Runs frames with the keys held; collects the sound and whether any sample was non-zero.
    void run(int frames, uint16_t keys = 0) {
        // Keys are set before every frame, and the audio is drained after each one, so the
        // channels are read before the next frame adds more.
        for (int i = 0; i < frames; ++i) {
            core_->setKeys(core_, keys);
            core_->runFrame(core_);
            drain_audio();
        }
    }
    // A short press (one frame) followed by a few idle frames.
    void tap(uint16_t keys, int idle = 3) {
        run(1, keys);
        run(idle);
    }

    // A segment of −1 reads the address as it is currently mapped, with no particular bank chosen.
    uint32_t read8(uint32_t a) { return core_->rawRead8(core_, a, -1); }
    uint32_t read16(uint32_t a) { return core_->rawRead16(core_, a, -1); }
    uint32_t read32(uint32_t a) { return core_->rawRead32(core_, a, -1); }
    // The cursor column and row are 16-bit values at the demo layout's fixed addresses.
    int col() { return static_cast<int>(read16(kqdemo::kCursorCol)); }
    int row() { return static_cast<int>(read16(kqdemo::kCursorRow)); }

    // Copies the mGBA memory block whose internal name matches. The result is empty if no block
    // has that name or the block has no data.
    std::vector<uint8_t> block(const std::string& name) {
        const mCoreMemoryBlock* blocks = nullptr;
        size_t count = core_->listMemoryBlocks(core_, &blocks);
        for (size_t i = 0; i < count; ++i) {
            if (name == blocks[i].internalName) {
                size_t size = 0;
                auto* data = static_cast<uint8_t*>(core_->getMemoryBlock(core_, blocks[i].id, &size));
                return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>{};
            }
        }
        return {};
    }
    std::vector<uint8_t> save_data() {
        void* data = nullptr;
        // savedataClone hands back an allocated copy, which is freed once it has been copied into
        // the vector.
        size_t size = core_->savedataClone(core_, &data);
        std::vector<uint8_t> out(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        free(data);
        return out;
    }

    const std::vector<color_t>& pixels() const { return pixels_; }
    bool heard_sound() const { return heard_; }
    void reset_sound() { heard_ = false; }

private:
    // Reads each channel in chunks of up to 2048 samples until none are left. heard_ latches true
    // on the first non-zero sample and stays true until reset_sound.
    void drain_audio() {
        short samples[2048];
        for (int ch = 0; ch < 2; ++ch) {
            blip_t* channel = core_->getAudioChannel(core_, ch);
            while (int avail = blip_samples_avail(channel)) {
                int got = blip_read_samples(channel, samples, std::min(avail, 2048), 0);
                heard_ = heard_ || std::any_of(samples, samples + got, [](short s) { return s != 0; });
            }
        }
    }

    mCore* core_ = nullptr;
    bool loaded_ = false;
    bool heard_ = false;
    // One 240×160 frame, written by the core.
    std::vector<color_t> pixels_ = std::vector<color_t>(240 * 160);
};

struct Sprite {
    int x, y, tile, palette, width, height;
    bool visible;
};

// OAM starts at 0x07000000 with 8 bytes per entry, of which the first three halfwords are read. X
// is a 9-bit signed value, so 0x1F0 = 496 becomes −16. The size bits of attribute 1 select 8, 16,
// 32 or 64 pixels. The entry is hidden when bits 8 and 9 of attribute 0 equal 2.
Sprite oam_entry(DemoCore& core, int index) {
    uint32_t base = 0x07000000 + 8 * index;
    uint32_t a0 = core.read16(base), a1 = core.read16(base + 2), a2 = core.read16(base + 4);
    int x = static_cast<int>(a1 & 0x1FF);
    if (x >= 256) x -= 512;
    int size = 8 << ((a1 >> 14) & 3);  // square sprites only
    return {x, static_cast<int>(a0 & 0xFF), static_cast<int>(a2 & 0x3FF), static_cast<int>(a2 >> 12),
            size, size, ((a0 >> 8) & 3) != 2};
}

// What the program's map-view test checks (cursor addresses from the symbol table).
bool map_view_holds(DemoCore& core, uint32_t x_addr, uint32_t y_addr) {
    // DISPCNT must show mode 0 with BG2 enabled (0x400), and BG2CNT must be non-zero.
    uint32_t dispcnt = core.read16(0x04000000);
    if ((dispcnt & 7) != 0 || !(dispcnt & 0x400) || core.read16(0x0400000C) == 0) return false;
    // Besides that, the byte 8 past x_addr must be 1 and both cursor values must be below 50.
    return core.read8(x_addr + 8) == 1 && core.read16(x_addr) < 50 && core.read16(y_addr) < 50;
}

std::vector<uint8_t> rom_bytes() {
    std::string bytes = kqtest::read_file(kRomPath);
    return {bytes.begin(), bytes.end()};
}

// The symbol table is named by the ROM's SHA-1 in lower-case hex, so it matches only this exact
// ROM image.
std::string table_path() {
    std::vector<uint8_t> rom = rom_bytes();
    std::string sha = sha1_hex(rom.data(), rom.size());
    std::transform(sha.begin(), sha.end(), sha.begin(), [](unsigned char c) { return std::tolower(c); });
    return kDemoDir + "/data/symbols/" + sha + ".ini";
}

class DemoRom : public ::testing::Test {
protected:
    // Requires the built ROM, a loaded core and the symbol table. It then reads the cursor
    // addresses, which default to 0 if missing, and runs 10 frames so the demo has booted.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kRomPath)) << "demo ROM not built: " << kRomPath;
        ASSERT_TRUE(core.ok());
        ASSERT_TRUE(table.load(table_path())) << table_path();
        x_addr = static_cast<uint32_t>(table.get_int("Cursor", "x_addr", 0));
        y_addr = static_cast<uint32_t>(table.get_int("Cursor", "y_addr", 0));
        core.run(10);
    }
    uint8_t context_value(const char* section) {
        // A missing key gives −1, which becomes 255 as a byte.
        return static_cast<uint8_t>(table.get_int(section, "predicate_value", -1));
    }
    uint32_t context_addr(const char* section) {
        return static_cast<uint32_t>(table.get_int(section, "predicate_addr", 0));
    }

    DemoCore core;
    IniFile table;
    uint32_t x_addr = 0, y_addr = 0;
};

TEST(DemoRomImage, HeaderIsValid) {
    std::vector<uint8_t> rom = rom_bytes();
    ASSERT_GE(rom.size(), 0xC0u);
    RomHeaderInfo header = parse_rom_header(rom.data(), rom.size());
    EXPECT_EQ(header.title, "KQDEMO");  // blanks dropped by the parser
    EXPECT_EQ(header.game_code, "KQDE");
    EXPECT_EQ(header.maker_code, "01");
    // The fixed byte 0x96 at offset 0xB2 that the GBA header requires.
    EXPECT_EQ(header.fixed_value, 0x96);
    uint8_t sum = 0;
    for (size_t i = 0xA0; i < 0xBD; ++i) sum = static_cast<uint8_t>(sum + rom[i]);
    // The header checksum: the bytes 0xA0 to 0xBC are summed, and the check byte at 0xBD must
    // equal −(sum + 0x19) modulo 256.
    EXPECT_EQ(static_cast<uint8_t>(-(sum + 0x19)), rom[0xBD]);
    // Entry: an ARM branch at 0x08000000.
    EXPECT_EQ(rom[3], 0xEA);
}

TEST(DemoRomImage, SymbolTableMatchesRomAndLayout) {
    std::string path = table_path();
    ASSERT_TRUE(fs::exists(path)) << path;
    // Exactly one table: stale ones from earlier builds are removed.
    int tables = 0;
    for (const auto& entry : fs::directory_iterator(kDemoDir + "/data/symbols")) {
        // A comparison result of true adds 1 for each file with the .ini extension.
        tables += entry.path().extension() == ".ini";
    }
    EXPECT_EQ(tables, 1);

    IniFile t;
    ASSERT_TRUE(t.load(path));
    // The table records the same hash that names its file.
    EXPECT_EQ(t.get("Rom", "sha1", ""), fs::path(path).stem().string());
    struct Key {
        const char* section;
        const char* key;
        int32_t expected;
    };
    const Key keys[] = {
        {"Cursor", "x_addr", static_cast<int32_t>(kqdemo::kCursorCol)},
        {"Cursor", "y_addr", static_cast<int32_t>(kqdemo::kCursorRow)},
        {"MapView", "predicate_addr", static_cast<int32_t>(kqdemo::kContext)},
        {"MapView", "predicate_value", kqdemo::kContextMap},
        {"MapView", "indicator_tile", kqdemo::kCursorTile},
        {"MapView", "indicator_palette", kqdemo::kCursorPalette},
        {"MapView", "scroll_bg", 2},
        {"MapView", "steerable", 1},
        {"ListMenu", "predicate_addr", static_cast<int32_t>(kqdemo::kContext)},
        {"ListMenu", "predicate_value", kqdemo::kContextMenu},
        {"ListMenu", "indicator_tile", kqdemo::kMenuHandTile},
        {"ListMenu", "indicator_palette", kqdemo::kMenuHandPalette},
    };
    for (const Key& k : keys) {
        // Decimal numbers only: get_int would read a hex value as 0.
        std::string text = t.get(k.section, k.key, "");
        EXPECT_EQ(text, std::to_string(k.expected)) << k.section << " " << k.key;
    }
    // No other context is declared.
    for (const char* section : {"NameEntry", "FrontEnd", "Cutscene"}) {
        // Absent sections read as the default of 0.
        EXPECT_EQ(t.get_int(section, "predicate_addr", 0), 0) << section;
    }
}

TEST_F(DemoRom, BootsIntoMapView) {
    EXPECT_TRUE(map_view_holds(core, x_addr, y_addr));
    // The mask covers the mode bits, the 1D sprite mapping bit and the four BG and OBJ enable
    // bits. 0x1440 is OBJ (0x1000), BG2 (0x400) and 1D mapping (0x40).
    EXPECT_EQ(core.read16(0x04000000) & 0x1F47, 0x1440) << "mode 0, 1D sprites, BG2 and OBJ, no BG0";
    EXPECT_EQ(core.col(), kqdemo::kStartCol);
    EXPECT_EQ(core.row(), kqdemo::kStartRow);
    EXPECT_EQ(core.read8(kqdemo::kHudCol), static_cast<uint32_t>(kqdemo::kStartCol));
    EXPECT_EQ(core.read8(kqdemo::kHudRow), static_cast<uint32_t>(kqdemo::kStartRow));
    EXPECT_EQ(core.read8(context_addr("MapView")), context_value("MapView"));
    EXPECT_EQ(core.read32(kqdemo::kOrderCount), 0u);

    Sprite cursor = oam_entry(core, 0);
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(cursor.tile, table.get_int("MapView", "indicator_tile", -1));
    EXPECT_EQ(cursor.palette, table.get_int("MapView", "indicator_palette", -1));
    EXPECT_EQ(cursor.width, 16);
    // The sprite sits at 16 pixels per tile, since there is no scroll at boot.
    EXPECT_EQ(cursor.x, 16 * kqdemo::kStartCol);
    EXPECT_EQ(cursor.y, 16 * kqdemo::kStartRow);

    // Units: 16x16 sprites in the team palettes; the cursor pair is unique in OAM.
    int units = 0;
    // OAM holds 128 entries. Entry 0 is the cursor, and every other visible entry counts as a
    // unit.
    for (int i = 1; i < 128; ++i) {
        Sprite s = oam_entry(core, i);
        if (!s.visible) continue;
        ++units;
        EXPECT_TRUE(s.palette == 2 || s.palette == 3) << i;
        EXPECT_FALSE(s.tile == cursor.tile && s.palette == cursor.palette) << i;
    }
    EXPECT_GE(units, 3);
}

// Each tap moves the cursor by exactly the listed deltas, and a diagonal tap moves it on both
// axes.
TEST_F(DemoRom, DpadMovesTheCursorOneTilePerPress) {
    struct Case {
        uint16_t key;
        int dcol, drow;
    };
    const Case cases[] = {{kRight, 1, 0}, {kDown, 0, 1}, {kLeft, -1, 0}, {kUp, 0, -1}, {kRight | kDown, 1, 1}};
    for (const Case& c : cases) {
        int col = core.col(), row = core.row();
        core.tap(c.key);
        EXPECT_EQ(core.col(), col + c.dcol) << c.key;
        EXPECT_EQ(core.row(), row + c.drow) << c.key;
        // The table's addresses, read as bytes, follow the cursor too, and so do the HUD bytes.
        EXPECT_EQ(core.read8(x_addr), static_cast<uint32_t>(core.col()));
        EXPECT_EQ(core.read8(y_addr), static_cast<uint32_t>(core.row()));
        EXPECT_EQ(core.read8(kqdemo::kHudCol), static_cast<uint32_t>(core.col()));
        EXPECT_EQ(core.read8(kqdemo::kHudRow), static_cast<uint32_t>(core.row()));
    }
    // A press held for several frames still moves one tile before the repeat starts.
    int col = core.col();
    // Eight held frames are fewer than the 16 before the repeat starts.
    core.run(8, kRight);
    core.run(3);
    EXPECT_EQ(core.col(), col + 1);
}

TEST_F(DemoRom, HeldDirectionRepeatsAndStopsAtTheMapEdge) {
    // One step at the press, the first repeat 16 frames later, then one every 4 frames;
    // so the game also runs exactly one update per frame.
    int col = core.col();
    // The press moves one tile, and frames 2 to 16 add nothing. Frame 17 is the first repeat. The
    // next three frames do nothing, and the fourth repeats again.
    core.run(16, kRight);
    EXPECT_EQ(core.col(), col + 1);
    core.run(1, kRight);
    EXPECT_EQ(core.col(), col + 2);
    core.run(3, kRight);
    EXPECT_EQ(core.col(), col + 2);
    core.run(1, kRight);
    EXPECT_EQ(core.col(), col + 3);
    core.run(2);
    EXPECT_EQ(core.col(), col + 3);

    // Holding far longer than the map is wide shows that the cursor stops at 0 and does not wrap.
    core.run(400, kLeft);  // far more steps than tiles
    core.run(2);
    EXPECT_EQ(core.col(), 0);
    core.run(400, kUp);
    core.run(2);
    EXPECT_EQ(core.row(), 0);
    // The diagonal stops at the last tile on both axes, and the map view still holds there.
    core.run(600, kRight | kDown);
    core.run(2);
    EXPECT_EQ(core.col(), kqdemo::kMapTiles - 1);
    EXPECT_EQ(core.row(), kqdemo::kMapTiles - 1);
    EXPECT_TRUE(map_view_holds(core, x_addr, y_addr));
}

TEST_F(DemoRom, MapScrollsWhenTheCursorNearsAnEdge) {
    // 0x04000018 and 0x0400001A are BG2's horizontal and vertical scroll offsets.
    EXPECT_EQ(core.read16(0x04000018), 0u);
    EXPECT_EQ(core.read16(0x0400001A), 0u);
    for (int i = 0; i < 7; ++i) core.tap(kRight);  // column 12: still 2 tiles from the edge
    EXPECT_EQ(core.read16(0x04000018), 0u);
    core.tap(kRight);
    // The eighth step brings the cursor within range of the edge and scrolls by one tile, 16
    // pixels.
    EXPECT_EQ(core.read16(0x04000018), 16u);
    for (int i = 0; i < 4; ++i) core.tap(kDown);
    EXPECT_GT(core.read16(0x0400001A), 0u);

    // The cursor sprite stays on screen at the cursor's map position minus the scroll.
    core.run(2);
    Sprite cursor = oam_entry(core, 0);
    EXPECT_EQ(cursor.x, 16 * core.col() - static_cast<int>(core.read16(0x04000018)));
    EXPECT_EQ(cursor.y, 16 * core.row() - static_cast<int>(core.read16(0x0400001A)));
    // The demo's own scroll variable mirrors the register.
    EXPECT_EQ(core.read16(kqdemo::kScrollX), core.read16(0x04000018));

    // Back to the left edge: the scroll returns to 0.
    core.run(200, kLeft | kUp);
    core.run(2);
    EXPECT_EQ(core.read16(0x04000018), 0u);
    EXPECT_EQ(core.read16(0x0400001A), 0u);
}

// Unit 1 starts under the cursor in palette 2 and turns to palette 4 when it has an order. The
// save starts with "KQSV", byte 4 holds the order count and byte 8 holds unit 0's acted flag.
TEST_F(DemoRom, AGivesAnOrderThatIsSavedAndBCancelsIt) {
    Sprite before = oam_entry(core, 1);  // the unit under the start position
    ASSERT_EQ(before.x, 16 * kqdemo::kStartCol);
    ASSERT_EQ(before.palette, 2);

    core.tap(kA);
    EXPECT_EQ(core.read32(kqdemo::kOrderCount), 1u);
    EXPECT_EQ(oam_entry(core, 1).palette, 4) << "an ordered unit turns grey";
    EXPECT_EQ(core.read8(kqdemo::kLastOrder), 0u);
    std::vector<uint8_t> save = core.save_data();
    ASSERT_GE(save.size(), 16u);
    EXPECT_EQ(std::string(save.begin(), save.begin() + 4), "KQSV");
    EXPECT_EQ(save[4], 1);
    EXPECT_EQ(save[8], 1) << "acted flag of unit 0";

    core.tap(kA);  // a second order to the same unit
    EXPECT_EQ(core.read32(kqdemo::kOrderCount), 2u);
    EXPECT_EQ(core.save_data()[4], 2);

    core.tap(kB);
    EXPECT_EQ(oam_entry(core, 1).palette, 2) << "cancel: the unit may act again";
    // Cancelling clears the acted flag but does not lower the running order count.
    EXPECT_EQ(core.read32(kqdemo::kOrderCount), 2u);
    EXPECT_EQ(core.save_data()[8], 0);

    // A on an empty tile gives no order.
    core.tap(kUp);
    core.tap(kA);
    EXPECT_EQ(core.read32(kqdemo::kOrderCount), 2u);
}

TEST_F(DemoRom, StartOpensTheListMenuAndStartOrBReturns) {
    const uint32_t ctx = context_addr("ListMenu");
    // Runs twice, closing the menu with Start the first time and with B the second.
    for (uint16_t close_key : {kStart, kB}) {
        core.tap(kStart);
        EXPECT_EQ(core.read8(ctx), context_value("ListMenu"));
        EXPECT_NE(core.read8(ctx), context_value("MapView"));
        // The map-view byte at x_addr + 8 drops to 0 while the menu is open, so the map-view test
        // fails.
        EXPECT_EQ(core.read8(x_addr + 8), 0u);
        EXPECT_FALSE(map_view_holds(core, x_addr, y_addr));
        // 0x100 is DISPCNT's BG0 enable bit.
        EXPECT_TRUE(core.read16(0x04000000) & 0x100) << "menu panel on BG0";
        Sprite hand = oam_entry(core, 0);
        EXPECT_EQ(hand.tile, table.get_int("ListMenu", "indicator_tile", -1));
        EXPECT_EQ(hand.palette, table.get_int("ListMenu", "indicator_palette", -1));

        // The D-pad moves the menu hand, not the map cursor.
        int col = core.col(), row = core.row();
        core.tap(kDown);
        EXPECT_EQ(oam_entry(core, 0).y, hand.y + 16);
        EXPECT_EQ(core.col(), col);
        EXPECT_EQ(core.row(), row);
        // Moving the hand back up means the next round starts from the same item.
        core.tap(kUp);

        core.tap(close_key);
        EXPECT_EQ(core.read8(ctx), context_value("MapView")) << close_key;
        EXPECT_TRUE(map_view_holds(core, x_addr, y_addr)) << close_key;
        EXPECT_EQ(oam_entry(core, 0).tile, table.get_int("MapView", "indicator_tile", -1));
    }
}

// END TURN returns to the map and readies the ordered unit, while the order count stays at 1.
TEST_F(DemoRom, EndTurnFromTheMenuReadiesEveryUnit) {
    core.tap(kA);
    ASSERT_EQ(oam_entry(core, 1).palette, 4);
    core.tap(kStart);
    core.tap(kA);  // first item: END TURN
    EXPECT_EQ(core.read8(context_addr("MapView")), context_value("MapView"));
    EXPECT_EQ(oam_entry(core, 1).palette, 2);
    EXPECT_EQ(core.read32(kqdemo::kOrderCount), 1u);
}

TEST_F(DemoRom, MovesAndOrdersSound) {
    // Thirty idle frames first, to show the demo makes no sound of its own.
    core.run(30);
    EXPECT_FALSE(core.heard_sound()) << "silent while nothing happens";
    core.tap(kRight, 10);
    EXPECT_TRUE(core.heard_sound()) << "cursor move";
    // Sixty frames let the move's sound end, and the ten silent frames after that are asserted
    // before the next check.
    core.run(60);
    core.reset_sound();
    core.run(10);
    ASSERT_FALSE(core.heard_sound());
    core.tap(kLeft, 1);  // back onto the unit
    core.run(60);
    core.reset_sound();
    core.tap(kA, 10);
    EXPECT_TRUE(core.heard_sound()) << "order";
}

// Two separate cores fed the same script must end with identical memory blocks, save data and
// frame.
TEST(DemoRomDeterminism, SameInputsGiveTheSameMachine) {
    auto play = [](DemoCore& core) {
        const uint16_t script[] = {kRight, kRight, kDown, kA, kStart, kDown, kB, kLeft, kA, kB};
        core.run(5);
        for (uint16_t key : script) core.tap(key, 5);
        core.run(20, kRight);
        core.run(5);
    };
    DemoCore one, two;
    ASSERT_TRUE(one.ok());
    ASSERT_TRUE(two.ok());
    play(one);
    play(two);
    // These are mGBA's internal names for the GBA memory blocks.
    for (const char* name : {"wram", "iwram", "oam", "vram", "palette"}) {
        std::vector<uint8_t> a = one.block(name), b = two.block(name);
        ASSERT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b) << name;
    }
    EXPECT_TRUE(one.save_data() == two.save_data());
    EXPECT_TRUE(one.pixels() == two.pixels());
}

// Writes the picture after a few moves to the PNG named by KQ_DEMO_SCREENSHOT, for a look.
TEST_F(DemoRom, PictureShowsMapUnitsAndCursor) {
    core.tap(kRight);
    core.tap(kDown);
    core.run(2);
    const std::vector<color_t>& px = core.pixels();
    // Terrain of several colours, and the cursor's yellow at its corner.
    std::vector<color_t> colours(px.begin(), px.end());
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_GE(colours.size(), 10u);
    Sprite cursor = oam_entry(core, 0);
    // One pixel in from the sprite's top-left corner. Red is the low byte of color_t and blue is
    // bits 16 to 23.
    color_t corner = px[(cursor.y + 1) * 240 + cursor.x + 1];
    EXPECT_GT(corner & 0xFF, 0xC0u) << "yellow: strong red";
    EXPECT_LT((corner >> 16) & 0xFF, 0x40u) << "yellow: little blue";

    // Saving a PNG is optional and happens only when the variable is set.
    if (const char* out = std::getenv("KQ_DEMO_SCREENSHOT")) {
        std::vector<uint8_t> rgb(240 * 160 * 3);
        // Unpacks each pixel into three bytes in red, green, blue order.
        for (size_t i = 0; i < px.size(); ++i) {
            rgb[3 * i] = px[i] & 0xFF;
            rgb[3 * i + 1] = (px[i] >> 8) & 0xFF;
            rgb[3 * i + 2] = (px[i] >> 16) & 0xFF;
        }
        // The rowstride is 240 × 3 bytes. No destroy function is passed, because rgb owns the
        // pixels and outlives the pixbuf, which is unreferenced first.
        GdkPixbuf* image = gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, 240, 160,
                                                    240 * 3, nullptr, nullptr);
        EXPECT_TRUE(gdk_pixbuf_save(image, out, "png", nullptr, nullptr));
        g_object_unref(image);
    }
}

}  // namespace
