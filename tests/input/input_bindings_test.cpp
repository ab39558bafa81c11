/*
 * Tests how InputBindings reads and writes the [Input] section of an IniFile. load resets every
 * field to its default, then replaces each of the ten rows' key and pad values, plus
 * controller_index and mouse_enabled, from entries that parse. save writes all 22 entries beside
 * the file's other sections, and the last test runs a save and a load through config.ini.
 */
#include <gtest/gtest.h>

#include "core/ini_file.h"
#include "shell/input_bindings.h"
#include "test_support.h"

namespace {

// The expected virtual key and pad mask of one row.
struct DefaultRow {
    int32_t vk;
    uint16_t pad;
};

TEST(InputBindings, DefaultsPlayTheStandardKeysAndButtons) {
    const DefaultRow expected[10] = {{90, 0x1000}, {88, 0x2000}, {16, 0x0020}, {13, 0x0010}, {39, 0x0008},
                                     {37, 0x0004}, {38, 0x0001}, {40, 0x0002}, {69, 0x0200}, {81, 0x0100}};
    IniFile empty;
    InputBindings b;
    // Non-default values set first prove that load resets them even when the file has no entries.
    b.keys[0] = {1, 1};
    b.controller_index = 3;
    b.mouse_enabled = true;
    b.load(empty);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(b.keys[i].virtual_key, expected[i].vk) << "row " << i;
        EXPECT_EQ(b.keys[i].pad_mask, expected[i].pad) << "row " << i;
    }
    EXPECT_EQ(b.controller_index, 0);
    EXPECT_FALSE(b.mouse_enabled);
}

// One [Input] entry and the row it should change, with the key and mask that row must end up with.
struct LoadCase {
    const char* entry;
    const char* value;
    int row;  // -1: check controller_index / mouse_enabled instead
    int32_t want_vk;
    uint16_t want_pad;
};

TEST(InputBindings, LoadClampsAndFallsBackPerEntry) {
    // Keys take a leading decimal number that must be positive and within 32-bit range; pad masks
    // must be positive and keep only their low 16 bits; an entry that fails these rules leaves its
    // row's default.
    const LoadCase cases[] = {
        {"key_select", "8", 2, 16, 0x0020},       // Backspace is the rewind key: Select back to Shift
        {"key_a", "8", 0, 8, 0x1000},             // other rows keep Backspace
        {"key_start", "8", 3, 8, 0x0010},
        {"key_select", "9", 2, 9, 0x0020},        // Tab is not moved
        {"key_a", "0", 0, 90, 0x1000},            // zero, negative and non-numeric keep the default
        {"key_a", "-3", 0, 90, 0x1000},
        {"key_a", "FF", 0, 90, 0x1000},
        {"key_a", "0x41", 0, 90, 0x1000},         // reads as 0
        {"key_a", " 65 trailing", 0, 65, 0x1000},
        {"key_a", "99999999999", 0, 90, 0x1000},  // out of 32-bit range
        {"key_up", "300", 6, 300, 0x0001},        // any positive code is kept
        {"pad_a", "0", 0, 90, 0x1000},
        {"pad_a", "-5", 0, 90, 0x1000},
        {"pad_a", "69632", 0, 90, 0x1000},        // 0x11000: low 16 bits
        {"pad_a", "65536", 0, 90, 0x0000},        // low 16 bits may be 0
        {"pad_l", "65535", 9, 81, 0xFFFF},
        {"pad_b", "", 1, 88, 0x2000},
    };
    for (const LoadCase& c : cases) {
        IniFile ini;
        ini.set("Input", c.entry, c.value);
        // A fresh InputBindings and file for each case, so one entry cannot leak into the next.
        InputBindings b;
        b.load(ini);
        EXPECT_EQ(b.keys[c.row].virtual_key, c.want_vk) << c.entry << "=" << c.value;
        EXPECT_EQ(b.keys[c.row].pad_mask, c.want_pad) << c.entry << "=" << c.value;
    }
}

// controller_index takes any integer, and unparsed text gives 0; mouse_enabled is true for any
// nonzero number, so "-7" is true and "no" is false.
TEST(InputBindings, ControllerIndexAndMouseFlagAreReadUnchecked) {
    const struct {
        const char* index;
        const char* mouse;
        int32_t want_index;
        bool want_mouse;
    } cases[] = {{"4", "1", 4, true}, {"-1", "0", -1, false}, {"2", "2", 2, true},
                 {"x", "-7", 0, true}, {"", "no", 0, false}};
    for (const auto& c : cases) {
        IniFile ini;
        ini.set("Input", "controller_index", c.index);
        ini.set("Input", "mouse_enabled", c.mouse);
        InputBindings b;
        b.load(ini);
        EXPECT_EQ(b.controller_index, c.want_index) << c.index;
        EXPECT_EQ(b.mouse_enabled, c.want_mouse) << c.mouse;
    }
}

TEST(InputBindings, SaveWritesAll22EntriesAndRoundTripsThroughConfigIni) {
    kqtest::TempDir dir;
    // The file holds another section and a key_a entry that save must overwrite.
    kqtest::write_file(dir.file("config.ini"), "[Paths]\nrom_path=game.gba\n[Input]\nkey_a=70\n");

    InputBindings b;
    b.keys[0] = {65, 0xFFFF};
    b.keys[2] = {8, 0x8000};  // Select on Backspace is kept in memory and written as is
    // Row 9 is written as 0 and 0 and must load back as its defaults.
    b.keys[9] = {0, 0};
    b.controller_index = -1;
    b.mouse_enabled = true;

    IniFile ini;
    ASSERT_TRUE(ini.load(dir.file("config.ini")));
    b.save(ini);
    ASSERT_TRUE(ini.save(dir.file("config.ini")));

    IniFile back;
    ASSERT_TRUE(back.load(dir.file("config.ini")));
    EXPECT_EQ(back.get("Paths", "rom_path", ""), "game.gba");
    // 22 entries: controller_index, mouse_enabled, and a key_ and pad_ entry for each of the ten
    // rows.
    ASSERT_EQ(back.sections().at("Input").size(), 22u);
    EXPECT_EQ(back.get("Input", "pad_a", ""), "65535");
    EXPECT_EQ(back.get("Input", "key_select", ""), "8");
    EXPECT_EQ(back.get("Input", "mouse_enabled", ""), "1");
    EXPECT_EQ(back.get("Input", "controller_index", ""), "-1");
    EXPECT_EQ(back.get("Input", "key_l", ""), "0");

    InputBindings loaded;
    loaded.load(back);
    EXPECT_EQ(loaded.keys[0].virtual_key, 65);
    EXPECT_EQ(loaded.keys[0].pad_mask, 0xFFFF);
    EXPECT_EQ(loaded.keys[2].virtual_key, 16);  // the rewind key rule applies on load
    EXPECT_EQ(loaded.keys[2].pad_mask, 0x8000);
    EXPECT_EQ(loaded.keys[9].virtual_key, 81);  // an unbound row (0) comes back as its default
    EXPECT_EQ(loaded.keys[9].pad_mask, 0x0100);
    EXPECT_EQ(loaded.controller_index, -1);
    EXPECT_TRUE(loaded.mouse_enabled);
}

}  // namespace
