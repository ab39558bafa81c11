/*
 * Tests IniFile, a store of sections that hold key/value strings. load parses a file into the
 * store, and get, get_int, set and set_int read and write single keys. save writes the whole store
 * back out. Syntax cases go through a parameterised suite that writes each text to a file, loads
 * it and looks keys up. Other tests cover failed loads keeping the old store, a save that fails
 * part way leaving the old file and no temporary behind, saving through symbolic links, and
 * trim_ini_text.
 */
#include "core/ini_file.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "test_support.h"

using kqtest::TempDir;

namespace {

// "<missing>" is passed as get's default, so a key that is absent reads back as that text.
struct Lookup {
    std::string section, key;
    std::string expected;  // "<missing>" when the key must not exist
};

// One file text to load and the lookups it must satisfy; name labels the test.
struct SyntaxCase {
    const char* name;
    std::string text;
    std::vector<Lookup> lookups;
};

// Makes the test framework print the case name instead of dumping the struct's bytes.
void PrintTo(const SyntaxCase& c, std::ostream* os) { *os << c.name; }

class IniSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(IniSyntax, StoresWhatTheFileSays) {
    TempDir dir;
    kqtest::write_file(dir.file("a.ini"), GetParam().text);
    IniFile ini;
    ASSERT_TRUE(ini.load(dir.file("a.ini")));
    for (const Lookup& l : GetParam().lookups)
        EXPECT_EQ(ini.get(l.section, l.key, "<missing>"), l.expected) << "[" << l.section << "] " << l.key;
}

// The cases show these rules. Keys before any header go to "General". A line starting with '[' but
// not ending with ']' is no header; it is dropped unless it holds '='. Only a line whose first
// non-blank is '#' or ';' is a comment, and a line without '=' is ignored. A byte order mark is
// not stripped, so the first header is lost and its key lands in "General".
INSTANTIATE_TEST_SUITE_P(
    Cases, IniSyntax,
    ::testing::Values(
        SyntaxCase{"KeyBeforeSection", "a=1\n[S]\nb=2\n", {{"General", "a", "1"}, {"S", "b", "2"}}},
        SyntaxCase{"TrimmedSectionName", "[ Paths ]\nrom_path = x.gba\n", {{"Paths", "rom_path", "x.gba"}}},
        SyntaxCase{"UnclosedSectionIgnored", "[S]\n[Paths\nk=v\n", {{"S", "k", "v"}, {"Paths", "k", "<missing>"}}},
        SyntaxCase{"UnclosedSectionWithEquals", "[a=b\n", {{"General", "[a", "b"}}},
        SyntaxCase{"FirstEqualsSplits", "key=a=b\n", {{"General", "key", "a=b"}}},
        SyntaxCase{"SpacesTrimmed", "  key  =  value  \r\n", {{"General", "key", "value"}}},
        SyntaxCase{"EmptyKey", "=v\n", {{"General", "", "v"}}},
        SyntaxCase{"TrailingSemicolonIsValue", "key = value ; note\n", {{"General", "key", "value ; note"}}},
        SyntaxCase{"Comments", "   # a=1\n; b=2\nx # text\n", {{"General", "a", "<missing>"},
                                                                {"General", "b", "<missing>"},
                                                                {"General", "x # text", "<missing>"}}},
        SyntaxCase{"LaterValueWinsAndSectionsMerge", "[S]\nk=1\nj=3\n[T]\n[S]\nk=2\n",
                   {{"S", "k", "2"}, {"S", "j", "3"}}},
        SyntaxCase{"ByteOrderMarkLineIsNotASection", "\xEF\xBB\xBF[Paths]\nrom_path=a\n",
                   {{"General", "rom_path", "a"}, {"Paths", "rom_path", "<missing>"}}},
        SyntaxCase{"EmptyValueKept", "k=\n", {{"General", "k", ""}}},
        SyntaxCase{"EmptySectionName", "[]\nk=v\n", {{"", "k", "v"}}},
        SyntaxCase{"CaseSensitive", "Key=1\n", {{"General", "Key", "1"}, {"General", "key", "<missing>"}}},
        SyntaxCase{"LastLineWithoutNewline", "[S]\nk=v", {{"S", "k", "v"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A sign and leading digits are read and trailing text is ignored, so "12abc" gives 12. Hex is not
// read: "0x10" stops after its 0. No digits, or a number outside int32 such as 2147483648, gives
// the default.
TEST(IniFile, GetIntReadsALeadingDecimalNumber) {
    struct Case { std::string value; int32_t expected; };
    const Case cases[] = {{"12abc", 12}, {"0x10", 0},       {" -7", -7},         {"+5", 5},
                          {"abc", 99},   {"", 99},          {"12345678901", 99}, {"2147483647", 2147483647},
                          {"-2147483648", INT32_MIN},       {"2147483648", 99},  {"FF", 99}};
    for (const Case& c : cases) {
        IniFile ini;
        ini.set("S", "k", c.value);
        EXPECT_EQ(ini.get_int("S", "k", 99), c.expected) << "'" << c.value << "'";
    }
    IniFile empty;
    EXPECT_EQ(empty.get_int("S", "missing", -3), -3);
}

TEST(IniFile, SetIntWritesPlainDecimal) {
    IniFile ini;
    ini.set_int("S", "a", -42);
    ini.set_int("S", "b", 0);
    EXPECT_EQ(ini.get("S", "a", ""), "-42");
    EXPECT_EQ(ini.get("S", "b", ""), "0");
}

// A missing file, a folder or a file over kMaxFileSize makes load return false and keeps the
// earlier keys. An empty file loads and clears them.
TEST(IniFile, LoadReplacesTheStoreButAFailedLoadKeepsIt) {
    TempDir dir;
    IniFile ini;
    ini.set("Old", "k", "v");
    EXPECT_FALSE(ini.load(dir.file("missing.ini")));
    EXPECT_EQ(ini.get("Old", "k", ""), "v");

    EXPECT_FALSE(ini.load(dir.path()));  // a folder is no ini file
    EXPECT_EQ(ini.get("Old", "k", ""), "v");

    kqtest::write_file(dir.file("big.ini"), std::string(IniFile::kMaxFileSize + 1, 'x'));
    EXPECT_FALSE(ini.load(dir.file("big.ini")));
    EXPECT_EQ(ini.get("Old", "k", ""), "v");

    kqtest::write_file(dir.file("empty.ini"), "");
    EXPECT_TRUE(ini.load(dir.file("empty.ini")));
    EXPECT_TRUE(ini.sections().empty());
}

// Saving rebuilds the file from the store, so comments are dropped and every key is written as
// "key = value".
TEST(IniFile, SaveRoundTripsAndRewritesWholeFile) {
    TempDir dir;
    kqtest::write_file(dir.file("c.ini"), "# comment\n[A]\nx = 1\n[B]\ny=two words\n");
    IniFile ini;
    ASSERT_TRUE(ini.load(dir.file("c.ini")));
    ini.set("A", "z", "3");
    ASSERT_TRUE(ini.save(dir.file("c.ini")));

    const std::string text = kqtest::read_file(dir.file("c.ini"));
    EXPECT_EQ(text.find('#'), std::string::npos);
    EXPECT_NE(text.find("y = two words\n"), std::string::npos);

    IniFile again;
    ASSERT_TRUE(again.load(dir.file("c.ini")));
    EXPECT_EQ(again.get("A", "x", ""), "1");
    EXPECT_EQ(again.get("A", "z", ""), "3");
    EXPECT_EQ(again.get("B", "y", ""), "two words");
}

TEST(IniFile, SavingAnEmptyStoreCreatesAnEmptyFile) {
    TempDir dir;
    ASSERT_TRUE(IniFile{}.save(dir.file("e.ini")));
    EXPECT_EQ(kqtest::read_file(dir.file("e.ini")), "");
}

// The old file must survive byte for byte, and the folder must hold only config.ini, so nothing
// written part way may be left behind.
TEST(IniFile, FailedSaveLeavesTheFileAsItWas) {
    TempDir dir;
    const std::string original = "[Keep]\nk=v\n";
    kqtest::write_file(dir.file("config.ini"), original);
    IniFile ini;
    ini.set("New", "a", std::string(4096, 'b'));

    // A file-size limit makes the write fail part way, as a full disk would.
    struct rlimit old_limit {};
    // Keeps the current limit so it can be put back right after the save, before any check can
    // stop the test.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // Going over the size limit raises SIGXFSZ, which would end the process. Ignoring it makes the
    // write fail with an error instead.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = ini.save(dir.file("config.ini"));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(kqtest::read_file(dir.file("config.ini")), original);
    EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path().filename(), "config.ini");  // no leftovers
}

// The link must stay a link with its text unchanged while the file it points at gets the new
// contents. A relative link resolves from the link's own folder, a chain of links is followed to
// the last file, and a link to a file not yet there creates that file.
TEST(IniFile, SaveThroughALinkReplacesItsTarget) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    struct Case {
        const char* what;
        std::string link;
        std::string link_text;  // as stored in the link
        std::string target;     // the file that must get the text
        bool target_exists;
    };
    const Case cases[] = {
        {"relative link into a subfolder", dir.file("config.ini"), "real/settings.ini", dir.file("real/settings.ini"), true},
        {"absolute link", dir.file("abs.ini"), dir.file("real/abs-target.ini"), dir.file("real/abs-target.ini"), true},
        {"link to a file not yet there", dir.file("new.ini"), "real/new-target.ini", dir.file("real/new-target.ini"), false},
        {"link to a link", dir.file("chain.ini"), "config.ini", dir.file("real/settings.ini"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The chain case points at config.ini, whose target was already written by the first case,
        // so it is not written again.
        if (c.target_exists && !std::filesystem::exists(c.target)) kqtest::write_file(c.target, "[Old]\nk = v\n");
        std::filesystem::create_symlink(c.link_text, c.link);
        IniFile ini;
        ini.set("Paths", "rom_path", c.what);
        ASSERT_TRUE(ini.save(c.link));
        EXPECT_TRUE(std::filesystem::is_symlink(c.link));
        EXPECT_EQ(std::filesystem::read_symlink(c.link), c.link_text);
        EXPECT_EQ(kqtest::read_file(c.target), std::string("[Paths]\nrom_path = ") + c.what + "\n\n");
    }
    // No temporary file is left in either folder.
    std::vector<std::string> names;
    // Lists both folders with a folder prefix so a stray temporary in either one changes the
    // sorted list.
    for (const char* folder : {"", "real"})
        for (const auto& e : std::filesystem::directory_iterator(dir.file(folder)))
            names.push_back(std::string(folder) + "/" + e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"/abs.ini", "/chain.ini", "/config.ini", "/new.ini", "/real",
                                               "real/abs-target.ini", "real/new-target.ini", "real/settings.ini"}));
}

// Save does not create missing folders.
TEST(IniFile, SaveIntoAMissingFolderFails) {
    TempDir dir;
    IniFile ini;
    ini.set("S", "k", "v");
    EXPECT_FALSE(ini.save(dir.file("no/such/folder/config.ini")));
}

// Spaces, tabs, CR and LF are stripped from both ends only; the blank inside "a b" stays.
TEST(IniFile, TrimIniText) {
    EXPECT_EQ(trim_ini_text(" \t\r\n"), "");
    EXPECT_EQ(trim_ini_text("\ta b\r"), "a b");
    EXPECT_EQ(trim_ini_text(""), "");
}

}  // namespace
