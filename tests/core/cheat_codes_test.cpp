/*
 * Tests turn "address:width:value" text into a Cheat with parse_cheat_code, gather Cheats into a
 * CheatSet, and replay the set through apply_cheats. apply_cheats takes one callback for 8-bit
 * writes and one for 16-bit writes; the test helper records each call so the order can be checked.
 * load_cheats fills a set from the [Cheats] section of an IniFile and reports malformed codes on
 * the error console. report_armed_cheats then prints a count only for a set that is enabled.
 */
#include "core/cheat_codes.h"

#include <gtest/gtest.h>
#include <tuple>

#include "core/console.h"
#include "core/ini_file.h"

namespace {

// One accepted text and the address, width and value it must yield.
struct GoodCode {
    const char* text;
    uint32_t address, width, value;
};

// A value too large for 32 bits ends as 0xFFFFFFFF, and so does a negation of 2^32. A smaller
// negative value wraps instead: "-5" gives 0xFFFFFFFB. The value is not checked against the width,
// so 256 with width 1 is accepted here and only cut to one byte when it is applied.
TEST(CheatCode, ValidForms) {
    const GoodCode cases[] = {
        {"0x3000000:4:0xDEADBEEF", 0x03000000, 4, 0xDEADBEEF},
        {"0x02000000:2:0x03E7", 0x02000000, 2, 0x3E7},
        {"50331648:2:100", 50331648, 2, 100},
        {"33554432:1:255", 33554432, 1, 255},
        {"010:1:5", 10, 1, 5},  // a leading zero is not octal
        {" 0x3000000:1:5", 0x03000000, 1, 5},
        {"0X1f:  0x4:0Xff", 0x1F, 4, 0xFF},
        {"0x3000000:1:256", 0x03000000, 1, 256},
        {"1:1:+7", 1, 1, 7},
        {"1:1:-1", 1, 1, 0xFFFFFFFF},
        {"1:1:-5", 1, 1, 0xFFFFFFFB},
        {"1:1:4294967295", 1, 1, 0xFFFFFFFF},
        {"1:1:4294967296", 1, 1, 0xFFFFFFFF},
        {"1:1:-4294967296", 1, 1, 0xFFFFFFFF},
        {"1:1:0x123456789", 1, 1, 0xFFFFFFFF},
        {"1:1:99999999999999999999999999", 1, 1, 0xFFFFFFFF},
        {"1:2:0x\t7", 1, 2, 7},  // the conversion itself skips white space
    };
    for (const GoodCode& c : cases) {
        SCOPED_TRACE(c.text);
        Cheat cheat;
        ASSERT_TRUE(parse_cheat_code(c.text, cheat));
        EXPECT_EQ(cheat.address, c.address);
        EXPECT_EQ(cheat.width, c.width);
        EXPECT_EQ(cheat.value, c.value);
    }
}

// Only widths 1, 2 and 4 are accepted, and every field must be used up to its colon or to the end
// of the text. A blank may come after "0x" but a tab may not come before it.
TEST(CheatCode, MalformedForms) {
    const char* cases[] = {
        "",
        "0x3000000:3:1",    // width 3
        "0x3000000:0:1",    // width 0
        "0x3000000:8:1",    // width 8
        "0x3000000:-4:1",   // wraps to a huge width
        "0x3000000:1",      // one colon
        "0x3000000:",       // nothing after the colon
        "0x3000000",        // no colon
        "0x3000000::1",     // empty width
        "0x3000000:1:",     // empty value
        ":1:1",             // empty address
        "0x:1:1",           // "0x" alone
        "  0x:1:1",
        "   :1:1",          // blanks only
        "0x3000000:1:5 x",  // value not fully consumed
        "0x3000000:1:5 ",   // trailing blank
        "0x3000000:1:5:6",  // a third colon
        "0x3000000:1 :5",   // width not fully consumed
        "abc:1:1",
        "0xG:1:1",
        "1.5:1:1",
        "12ab:1:1",         // hex digits without "0x"
        "1:1:+",
        "1:1:0x-",
        "\t0x10:1:1",       // only spaces may come before "0x"
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Each field is preset to a value no case could produce, so any partial write on failure
        // shows up.
        Cheat cheat{7, 2, 9};
        EXPECT_FALSE(parse_cheat_code(text, cheat));
        EXPECT_EQ(std::tie(cheat.address, cheat.width, cheat.value), std::make_tuple(7u, 2u, 9u));
    }
}

// One recorded callback call; bits is 8 or 16 according to which callback ran.
struct Write {
    int bits;
    uint32_t address;
    uint32_t value;
    bool operator==(const Write&) const = default;
};

// No 32-bit callback exists, so a width-4 code must arrive here as two 16-bit writes.
std::vector<Write> applied(const CheatSet& set) {
    std::vector<Write> writes;
    apply_cheats(
        set, [&](uint32_t a, uint8_t v) { writes.push_back({8, a, v}); },
        [&](uint32_t a, uint16_t v) { writes.push_back({16, a, v}); });
    return writes;
}

TEST(CheatCode, AppliesEachWidthInListOrder) {
    CheatSet set;
    set.enabled = true;
    for (const char* text : {"0x02000000:4:0x12345678", "0x3000000:1:256", "0x3000010:2:0xABCDEF", "5:1:0x1FF"}) {
        Cheat c;
        ASSERT_TRUE(parse_cheat_code(text, c)) << text;
        set.codes.push_back(c);
    }
    // Trace: 0x12345678 at 0x02000000 splits into low half 0x5678 at the address and high half
    // 0x1234 at +2. A value of 256 at width 1 keeps its low byte, 0. 0xABCDEF at width 2 keeps
    // 0xCDEF, and 0x1FF at width 1 keeps 0xFF.
    const std::vector<Write> expected = {
        {16, 0x02000000, 0x5678}, {16, 0x02000002, 0x1234}, {8, 0x03000000, 0},
        {16, 0x03000010, 0xCDEF}, {8, 5, 0xFF},
    };
    EXPECT_EQ(applied(set), expected);

    // The codes stay in the set but nothing is written.
    set.enabled = false;
    EXPECT_TRUE(applied(set).empty());
}

// Builds an IniFile whose keys all sit in the "Cheats" section, in the order given.
IniFile cheats_ini(std::initializer_list<std::pair<const char*, const char*>> keys) {
    IniFile ini;
    for (const auto& [k, v] : keys) ini.set("Cheats", k, v);
    return ini;
}

// Keys are read as code1 through code64 in number order, whatever order they were set in. code0,
// code65 and "code01" are never read. The empty code5 is skipped without a warning, so only
// addresses 1, 3 and 64 load.
TEST(LoadCheats, KeepsKeyOrderAcrossGapsUpTo64) {
    const IniFile ini = cheats_ini({{"code64", "64:1:1"},
                                    {"code3", "3:1:1"},
                                    {"code1", "1:1:1"},
                                    {"code5", ""},
                                    {"code01", "100:1:1"},
                                    {"code65", "65:1:1"},
                                    {"code0", "0:1:1"}});
    kq::ConsoleCapture console;
    CheatSet set;
    load_cheats(set, ini);
    ASSERT_EQ(set.codes.size(), 3u);
    EXPECT_EQ(set.codes[0].address, 1u);
    EXPECT_EQ(set.codes[1].address, 3u);
    EXPECT_EQ(set.codes[2].address, 64u);
    EXPECT_FALSE(set.warned);
    EXPECT_EQ(console.err(), "");
}

// Two codes are malformed, but only one line is printed, and it names the first in key order.
TEST(LoadCheats, WarnsOncePerLoad) {
    const IniFile ini = cheats_ini({{"code1", "1:1:1"}, {"code2", "0x3000000:3:1"}, {"code4", "bad"},
                                    {"code7", "7:2:7"}});
    kq::ConsoleCapture console;
    CheatSet set;
    load_cheats(set, ini);
    EXPECT_EQ(set.codes.size(), 2u);
    EXPECT_TRUE(set.warned);
    const std::string line = "Cheats: skipping malformed code '0x3000000:3:1' (want address:width:value)\n";
    EXPECT_EQ(console.err(), line);

    // A new load reports again and replaces what the set held.
    load_cheats(set, ini);
    // The count stays 2 rather than 4, so a load replaces the set's codes instead of appending to
    // them.
    EXPECT_EQ(set.codes.size(), 2u);
    EXPECT_EQ(console.err(), line + line);
}

// "enabled" is read as a number: any nonzero integer arms the set, while "0", a missing key and a
// non-number such as "yes" do not. The codes are loaded in every case.
TEST(LoadCheats, EnabledKeyAndTheArmedLine) {
    struct Case {
        const char* enabled;  // nullptr: key missing
        bool expected;
    } cases[] = {{nullptr, false}, {"0", false}, {"1", true}, {"2", true}, {"-1", true}, {"yes", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enabled ? c.enabled : "missing");
        IniFile ini = cheats_ini({{"code1", "1:1:1"}, {"code2", "2:2:2"}});
        if (c.enabled) ini.set("Cheats", "enabled", c.enabled);
        kq::ConsoleCapture console;
        CheatSet set;
        load_cheats(set, ini);
        EXPECT_EQ(set.enabled, c.expected);
        EXPECT_EQ(set.codes.size(), 2u);  // loaded either way
        report_armed_cheats(set);
        EXPECT_EQ(console.out(), c.expected ? "Cheats: 2 code(s) armed\n" : "");
    }

    // An enabled set whose only code is malformed holds no codes, so nothing is announced.
    kq::ConsoleCapture console;
    CheatSet none;
    load_cheats(none, cheats_ini({{"enabled", "1"}, {"code1", "nonsense"}}));
    report_armed_cheats(none);
    EXPECT_EQ(console.out(), "");
}

}  // namespace
