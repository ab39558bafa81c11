// Symbol tables: parsing, ROM check, context detection and the loader's "[nav]" lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/console.h"
#include "nav/map_navigator.h"
#include "nav/symbol_table.h"
#include "nav_fixtures.h"
#include "test_support.h"

namespace {

// kRomLower is kRom in lower case, and kOtherRom differs from both; each has forty hex digits.
const std::string kRom = "0123456789ABCDEF0123456789ABCDEF01234567";
const std::string kRomLower = "0123456789abcdef0123456789abcdef01234567";
const std::string kOtherRom = "FEDCBA9876543210FEDCBA9876543210FEDCBA98";

// 0x02000100 and 0x02000101 in EWRAM, 0x03000200 / 0x03000202 in IWRAM, written in decimal.
const std::string kMapView = "[MapView]\npredicate_addr=33554688\npredicate_value=1\n";
const std::string kListMenu = "[ListMenu]\npredicate_addr=33554688\npredicate_value=2\nsteerable=0\n";
const std::string kCursor = "[Cursor]\nx_addr=50332160\ny_addr=50332162\n";

// Builds the [Rom] section whose sha1 every successful load needs.
std::string rom_section(const std::string& sha1) { return "[Rom]\nsha1=" + sha1 + "\n"; }

// Holds the loader's return value, table and error message from one call.
struct Loaded {
    bool ok = false;
    SymbolTable table;
    std::string error;
};

// Each call rewrites the same t.ini in dir, so each case reads only its own text.
Loaded load_text(const kqtest::TempDir& dir, const std::string& text) {
    const std::string path = dir.file("t.ini");
    kqtest::write_file(path, text);
    Loaded l;
    l.ok = SymbolTable::load(path, l.table, l.error);
    return l;
}

TEST(SymbolTable, ParsesSectionsWithTheirDefaults) {
    kqtest::TempDir dir;
    // The text mixes a ';' comment, CRLF endings, spaces around key and value, and an [Unknown]
    // section that is skipped, which is why only two contexts come back.
    const Loaded l = load_text(dir, "; comment\n" + rom_section(kRomLower) +
                                        "[MapView]\r\n predicate_addr = 33554688 \r\npredicate_value=511\r\n"
                                        "predicate2_addr=33554689\npredicate2_value=258\nindicator_tile=4\n"
                                        "scroll_bg=2\nsteerable=7\n"
                                        "[Cutscene]\npredicate_addr=33554690\nsteerable=0\n"
                                        "[Unknown]\npredicate_addr=33554691\n" + kCursor);
    ASSERT_TRUE(l.ok) << l.error;
    // The sha1 is kept as written, in lower case here.
    EXPECT_EQ(l.table.sha1, kRomLower);
    ASSERT_EQ(l.table.contexts.size(), 2u);
    const NavContext& map = l.table.contexts[0];
    EXPECT_EQ(map.id, NavContextId::MapView);
    ASSERT_EQ(map.predicates.size(), 2u);
    EXPECT_EQ(map.predicates[0].address, 0x02000100u);
    EXPECT_EQ(map.predicates[0].value, 255);  // 511: low 8 bits
    EXPECT_EQ(map.predicates[1].address, 0x02000101u);
    // 258 also keeps only its low byte: 258 - 256 = 2.
    EXPECT_EQ(map.predicates[1].value, 2);
    EXPECT_EQ(map.indicator_tile, 4);
    // indicator_palette was not given and stays at -1, as scroll_bg does for the cutscene.
    EXPECT_EQ(map.indicator_palette, -1);
    EXPECT_EQ(map.scroll_bg, 2);
    // Any nonzero steerable, here 7, counts as true.
    EXPECT_TRUE(map.steerable);
    const NavContext& cut = l.table.contexts[1];
    EXPECT_EQ(cut.id, NavContextId::Cutscene);
    EXPECT_EQ(cut.predicates.size(), 1u);
    EXPECT_EQ(cut.scroll_bg, -1);
    EXPECT_FALSE(cut.steerable);
    EXPECT_EQ(l.table.cursor.x_addr, 0x03000200u);
    EXPECT_EQ(l.table.cursor.y_addr, 0x03000202u);
}

TEST(SymbolTable, LoadOutcomes) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        std::string error_prefix;  // followed by the path
        size_t contexts;
    };
    // The cases show the rules: a nonempty [Rom] sha1 is needed and is checked before the content,
    // so the empty file fails on it; hexadecimal values read as 0, and a zero predicate address
    // drops its context; at least one context or both cursor addresses must remain.
    const std::vector<Case> cases = {
        {"contexts and cursor", rom_section(kRom) + kMapView + kListMenu + kCursor, true, "", 2},
        {"cursor only", rom_section(kRom) + kCursor, true, "", 0},
        {"contexts, only x_addr", rom_section(kRom) + kMapView + "[Cursor]\nx_addr=50332160\n", true, "", 1},
        {"no [Rom] sha1", kMapView + kCursor, false, "symbol table has no [Rom] sha1: ", 0},
        {"empty sha1", "[Rom]\nsha1=\n" + kMapView, false, "symbol table has no [Rom] sha1: ", 0},
        {"hexadecimal predicate reads as 0", rom_section(kRom) + "[MapView]\npredicate_addr=0x02000100\n", false,
         "symbol table declares no contexts or cursor addresses: ", 0},
        {"hexadecimal predicate beside a good one", rom_section(kRom) + "[MapView]\npredicate_addr=0x02000100\n" +
         kListMenu, true, "", 1},
        {"only x_addr and no context", rom_section(kRom) + "[Cursor]\nx_addr=50332160\n", false,
         "symbol table declares no contexts or cursor addresses: ", 0},
        {"hexadecimal cursor", rom_section(kRom) + "[Cursor]\nx_addr=0x03000200\ny_addr=0x03000202\n", false,
         "symbol table declares no contexts or cursor addresses: ", 0},
        {"empty file", "", false, "symbol table has no [Rom] sha1: ", 0},
    };
    kqtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded l = load_text(dir, c.text);
        EXPECT_EQ(l.ok, c.ok) << l.error;
        // A failure is compared whole: the prefix followed by the full path given to load.
        if (c.ok) EXPECT_EQ(l.table.contexts.size(), c.contexts);
        else EXPECT_EQ(l.error, c.error_prefix + dir.file("t.ini"));
    }
}

TEST(SymbolTable, FailedLoadLeavesTheTableAlone) {
    kqtest::TempDir dir;
    Loaded good = load_text(dir, rom_section(kRom) + kMapView + kCursor);
    ASSERT_TRUE(good.ok);
    std::string error;
    // A missing file fails at the open, before anything in the target table changes.
    EXPECT_FALSE(SymbolTable::load(dir.file("missing.ini"), good.table, error));
    EXPECT_EQ(error, "cannot open symbol table: " + dir.file("missing.ini"));
    // A file with only a [Rom] section opens and parses but fails the content rule, a later stage
    // of the load.
    kqtest::write_file(dir.file("bad.ini"), rom_section(kRom));
    EXPECT_FALSE(SymbolTable::load(dir.file("bad.ini"), good.table, error));
    // After both failures, the first load's sha1, context and cursor are all still there.
    EXPECT_EQ(good.table.sha1, kRom);
    EXPECT_EQ(good.table.contexts.size(), 1u);
    EXPECT_EQ(good.table.cursor.x_addr, 0x03000200u);
}

TEST(SymbolTable, RefusesWhatIsNotASmallRegularFile) {
    kqtest::TempDir dir;
    SymbolTable table;
    std::string error;
    // A FIFO would block a plain open until a writer comes.
    ASSERT_EQ(::mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
    // The FIFO is refused at once with the open error instead of waiting.
    EXPECT_FALSE(SymbolTable::load(dir.file("fifo.ini"), table, error));
    EXPECT_EQ(error, "cannot open symbol table: " + dir.file("fifo.ini"));
    ASSERT_EQ(::mkdir(dir.file("dir.ini").c_str(), 0700), 0);
    // A folder named like a table is refused as well.
    EXPECT_FALSE(SymbolTable::load(dir.file("dir.ini"), table, error));
    // A valid table padded past the size cap.
    std::string big = rom_section(kRom) + kMapView + kCursor;
    // The padding alone is kMaxFileBytes long, so the whole file is over the cap even though it
    // would otherwise parse.
    big += std::string(SymbolTable::kMaxFileBytes, ';') + "\n";
    kqtest::write_file(dir.file("big.ini"), big);
    EXPECT_FALSE(SymbolTable::load(dir.file("big.ini"), table, error));
    EXPECT_EQ(error, "symbol table too large: " + dir.file("big.ini"));
    // The table passed to these failed loads was never filled.
    EXPECT_TRUE(table.sha1.empty());
}

TEST(SymbolTable, MatchesRomIgnoringLetterCase) {
    struct Case {
        std::string table_sha1, rom_sha1;
        bool match;
    };
    // Matching ignores letter case but not length: 39 or 41 digits fail, and two empty digests do
    // not match.
    const std::vector<Case> cases = {
        {kRomLower, kRom, true},
        {kRom, kRom, true},
        {"0123456789aBcDeF0123456789ABCDEF01234567", kRom, true},
        {kOtherRom, kRom, false},
        {kRom.substr(0, 39), kRom, false},
        {kRom + "0", kRom, false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SymbolTable t;
        t.sha1 = c.table_sha1;
        EXPECT_EQ(t.matches_rom(c.rom_sha1), c.match) << c.table_sha1 << " vs " << c.rom_sha1;
    }
}

TEST(SymbolTable, DetectsContextsAtEwramEdges) {
    kqtest::FakeProbe probe;  // 256 KB EWRAM
    const uint32_t last = 0x0203FFFF;
    struct Case {
        const char* what;
        std::vector<NavContext> contexts;
        NavContextId expected;
    };
    auto ctx = [](NavContextId id, std::vector<NavPredicate> preds) {
        NavContext c;
        c.id = id;
        c.predicates = std::move(preds);
        return c;
    };
    // The cases read offset 0x100 at address 0x02000100 and offset 0x3FFFF at 0x0203FFFF, the last
    // EWRAM byte.
    probe.ewram[0x100] = 1;
    probe.ewram[0x101] = 7;
    probe.ewram[0x3FFFF] = 9;
    // A context needs at least one predicate and all of them must hold; when several hold, the
    // first in table order wins.
    const std::vector<Case> cases = {
        {"none", {}, NavContextId::None},
        {"last byte", {ctx(NavContextId::ListMenu, {{last, 9}})}, NavContextId::ListMenu},
        {"one past the end", {ctx(NavContextId::ListMenu, {{0x02040000, 0}})}, NavContextId::None},
        {"below EWRAM", {ctx(NavContextId::ListMenu, {{0x01FFFFFF, 0}})}, NavContextId::None},
        {"value differs", {ctx(NavContextId::MapView, {{0x02000100, 2}})}, NavContextId::None},
        {"both predicates hold", {ctx(NavContextId::MapView, {{0x02000100, 1}, {0x02000101, 7}})}, NavContextId::MapView},
        {"second predicate fails", {ctx(NavContextId::MapView, {{0x02000100, 1}, {0x02000101, 8}})}, NavContextId::None},
        {"no predicates never match", {ctx(NavContextId::MapView, {})}, NavContextId::None},
        {"table order decides",
         {ctx(NavContextId::MapView, {{0x02000100, 1}}), ctx(NavContextId::ListMenu, {{0x02000101, 7}})},
         NavContextId::MapView},
        {"first failing, second holds",
         {ctx(NavContextId::MapView, {{0x02000100, 3}}), ctx(NavContextId::FrontEnd, {{0x02000101, 7}})},
         NavContextId::FrontEnd},
    };
    for (const Case& c : cases) {
        SymbolTable t;
        t.contexts = c.contexts;
        EXPECT_EQ(t.detect_context(probe), c.expected) << c.what;
    }
    SymbolTable t;
    t.contexts = {ctx(NavContextId::MapView, {{0x02000100, 1}})};
    probe.has_wram = false;
    // Without EWRAM no context is detected, even one whose byte matched above.
    EXPECT_EQ(t.detect_context(probe), NavContextId::None) << "no EWRAM";
}

TEST(SymbolTable, FindContextFallsBackAndMoveAssignEmptiesTheSource) {
    kqtest::TempDir dir;
    Loaded l = load_text(dir, rom_section(kRom) + kListMenu + kCursor);
    ASSERT_TRUE(l.ok);
    // ListMenu is found and keeps its steerable=0.
    EXPECT_FALSE(l.table.find_context(NavContextId::ListMenu).steerable);
    for (NavContextId id : {NavContextId::None, NavContextId::MapView, static_cast<NavContextId>(9)}) {
        const NavContext& f = l.table.find_context(id);
        // Every id that has no context gets the same shared fallback object, the same by address,
        // with -1 indices and steerable true.
        EXPECT_EQ(&f, &SymbolTable::fallback());
        EXPECT_EQ(f.id, NavContextId::None);
        EXPECT_TRUE(f.predicates.empty());
        EXPECT_EQ(f.indicator_tile, -1);
        EXPECT_EQ(f.indicator_palette, -1);
        EXPECT_EQ(f.scroll_bg, -1);
        EXPECT_TRUE(f.steerable);
    }
    SymbolTable target;
    // move_assign moves the sha1, the contexts and the cursor, and leaves the source empty with
    // both cursor addresses at 0.
    target.move_assign(l.table);
    EXPECT_EQ(target.sha1, kRom);
    EXPECT_EQ(target.contexts.size(), 1u);
    EXPECT_EQ(target.cursor.y_addr, 0x03000202u);
    EXPECT_TRUE(l.table.sha1.empty());
    EXPECT_TRUE(l.table.contexts.empty());
    EXPECT_EQ(l.table.cursor.x_addr, 0u);
    EXPECT_EQ(l.table.cursor.y_addr, 0u);
}

TEST(SymbolTable, ContextNames) {
    const std::vector<std::pair<int, std::string>> names = {
        {0, "Unknown"}, {1, "MapView"}, {2, "ListMenu"}, {3, "NameEntry"},
        {4, "FrontEnd"}, {5, "Cutscene"}, {6, "Unknown"}, {255, "Unknown"}};
    // Ids outside 1 to 5, here 0, 6 and 255, are all named Unknown.
    for (const auto& [id, name] : names) EXPECT_EQ(nav_context_name(static_cast<NavContextId>(id)), name);
}

// The loader's lines, run from a working folder that holds (or lacks) data/symbols/.
class LoadSymbolTable : public ::testing::Test {
protected:
    // Creates data and data/symbols on every call and ignores mkdir failures, so a second table
    // can be written into the existing folder.
    void write_table(const std::string& name, const std::string& text) {
        ::mkdir(dir_.file("data").c_str(), 0700);
        ::mkdir(dir_.file("data/symbols").c_str(), 0700);
        kqtest::write_file(dir_.file("data/symbols/" + name), text);
    }
    std::string load(MapNavigator& nav, const std::string& sha1) {
        // The loader's paths are relative to data/symbols, so the temporary folder is made current
        // for the call.
        kqtest::ScopedCwd cwd(dir_.path());
        EXPECT_TRUE(cwd.ok());
        kq::ConsoleCapture capture;
        nav.load_symbol_table(sha1);
        // Nothing may go to standard error; the standard output lines are returned for comparison.
        EXPECT_EQ(capture.err(), "");
        return capture.out();
    }
    kqtest::TempDir dir_;
    kqtest::FakeProbe probe_;
};

// The last line of every load, chosen by whether the installed table has both cursor addresses.
const std::string kExactLine = "[nav] steering mode: exact tile coordinates (mined cursor addresses found)\n";
const std::string kFallbackLine = "[nav] steering mode: OAM correlation fallback (no mined cursor addresses)\n";

TEST_F(LoadSymbolTable, LowerCaseFileForTheUpperCaseDigest) {
    write_table(kRomLower + ".ini", rom_section(kRomLower) + kMapView + kCursor);
    MapNavigator nav(&probe_);
    // The upper-case digest looks for the lower-case file name, and the lower-case sha1 inside
    // still matches.
    EXPECT_EQ(load(nav, kRom), "[nav] loaded symbol table data/symbols/" + kRomLower + ".ini\n" + kExactLine);
    EXPECT_EQ(nav.table.contexts.size(), 1u);
    EXPECT_EQ(nav.table.cursor.x_addr, 0x03000200u);
}

TEST_F(LoadSymbolTable, TableWithoutBothCursorAddressesUsesTheFallbackMode) {
    write_table(kRomLower + ".ini", rom_section(kRom) + kMapView + "[Cursor]\ny_addr=50332162\n");
    MapNavigator nav(&probe_);
    // The MapView context loads, but with only y_addr the mode stays the fallback.
    EXPECT_EQ(load(nav, kRom), "[nav] loaded symbol table data/symbols/" + kRomLower + ".ini\n" + kFallbackLine);
}

TEST_F(LoadSymbolTable, MissingFolderOrFile) {
    MapNavigator nav(&probe_);
    const std::string expected = "[nav] no symbol table (cannot open symbol table: data/symbols/" + kRomLower +
                                 ".ini); using correlation tracking\n" + kFallbackLine;
    // With no data folder, the open fails for the lower-case name.
    EXPECT_EQ(load(nav, kRom), expected);
    write_table("other.ini", rom_section(kRom) + kCursor);
    // A table under another name is not read, so the message stays the same.
    EXPECT_EQ(load(nav, kRom), expected);
    EXPECT_TRUE(nav.table.sha1.empty());
}

TEST_F(LoadSymbolTable, TableOfAnotherRomIsRejectedWhole) {
    write_table(kRomLower + ".ini", rom_section(kOtherRom) + kMapView + kCursor);
    MapNavigator nav(&probe_);
    // No part of a table for another ROM is installed.
    EXPECT_EQ(load(nav, kRom), "[nav] symbol table ROM mismatch; using correlation tracking\n" + kFallbackLine);
    EXPECT_TRUE(nav.table.contexts.empty());
    EXPECT_EQ(nav.table.cursor.x_addr, 0u);
}

TEST_F(LoadSymbolTable, FailedLoadKeepsTheInstalledTable) {
    write_table(kRomLower + ".ini", rom_section(kRom) + kMapView + kCursor);
    MapNavigator nav(&probe_);
    load(nav, kRom);
    write_table(kRomLower + ".ini", rom_section(kRom));
    // The error is reported, but the earlier table stays installed, so the mode line still says
    // exact.
    EXPECT_EQ(load(nav, kRom), "[nav] no symbol table (symbol table declares no contexts or cursor addresses: "
                               "data/symbols/" + kRomLower + ".ini); using correlation tracking\n" + kExactLine);
    EXPECT_EQ(nav.table.contexts.size(), 1u);
}

}  // namespace
