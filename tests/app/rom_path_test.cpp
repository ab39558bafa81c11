/*
 * Tests how the start-up code chooses, stores and checks the ROM path, using temporary folders and
 * a scripted prompt in place of the dialogs. As these cases show, settle_rom_path takes the
 * command-line positional first, then a configured [Paths] rom_path whose file exists, and
 * otherwise shows one message and asks for a pick. It returns true when the path still has to be
 * stored and never writes config.ini itself. remember_rom_path stores the path later and leaves a
 * config.ini it cannot read untouched. path_exists separates "not there" from a failure that must
 * stop the program.
 */
#include "app/rom_path.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/console.h"
#include "core/ini_file.h"
#include "core/settings_store.h"
#include "test_support.h"

namespace {

using kqtest::TempDir;

// Records each shown message as "title|text" in the order shown, and counts picks; every pick
// returns `choice`. The lambdas capture `this`, so the returned prompts must not outlive this
// object.
struct FakePrompts {
    std::vector<std::string> shown;
    std::string choice;
    int picks = 0;
    StartupPrompts prompts() {
        return {[this](const std::string& text, const std::string& title) { shown.push_back(title + "|" + text); },
                [this] {
                    ++picks;
                    return choice;
                }};
    }
};

std::string stored_rom_path(const std::string& config_path) {
    IniFile ini;
    ini.load(config_path);
    return ini.get("Paths", "rom_path", "<none>");
}

// The positional is taken even though the file does not exist. The true result means the caller
// must store it. A command-line path leaves pause_at_exit off and asks nothing.
TEST(RomPath, CommandLinePathIsNewButNotStoredYet) {
    TempDir dir;
    const std::string config = "[Rewind]\nenabled = 1\n";
    kqtest::write_file(dir.file("config.ini"), config);
    LaunchOptions o;
    o.positionals = {dir.file("nope.gba")};
    FakePrompts fake;
    EXPECT_TRUE(settle_rom_path(o, SettingsStore(dir.file("config.ini")), fake.prompts()));
    EXPECT_EQ(o.rom_path, dir.file("nope.gba"));
    EXPECT_FALSE(o.pause_at_exit);
    EXPECT_EQ(kqtest::read_file(dir.file("config.ini")), config);  // stored only once the image loads
    EXPECT_EQ(fake.picks, 0);

    // Storing the path merges it into the existing file: the [Rewind] key read back below must
    // survive.
    remember_rom_path(SettingsStore(dir.file("config.ini")), o.rom_path);
    EXPECT_EQ(stored_rom_path(dir.file("config.ini")), dir.file("nope.gba"));
    IniFile saved;
    saved.load(dir.file("config.ini"));
    EXPECT_EQ(saved.get("Rewind", "enabled", ""), "1");
}

TEST(RomPath, RememberingLeavesAnUnreadableConfigAlone) {
    TempDir dir;
    // Ten bytes over IniFile::kMaxFileSize, so loading fails with "file too large" rather than
    // being parsed.
    const std::string big(IniFile::kMaxFileSize + 10, ';');
    kqtest::write_file(dir.file("config.ini"), big);
    kq::ConsoleCapture console;
    remember_rom_path(SettingsStore(dir.file("config.ini")), dir.file("g.gba"));
    EXPECT_EQ(console.err(), "Settings not saved: cannot read config.ini (file too large)\n");
    // Byte-for-byte equality: the refusal must not truncate or rewrite the oversized file.
    EXPECT_TRUE(kqtest::read_file(dir.file("config.ini")) == big);
}

// A configured file that exists needs no storing, so the result is false, yet pause_at_exit turns
// on, unlike the command-line case.
TEST(RomPath, ConfiguredExistingPathIsUsedWithoutSaving) {
    TempDir dir;
    kqtest::write_file(dir.file("g.gba"), "x");
    const std::string text = "[Paths]\nrom_path = " + dir.file("g.gba") + "\n";
    kqtest::write_file(dir.file("config.ini"), text);
    LaunchOptions o;
    FakePrompts fake;
    EXPECT_FALSE(settle_rom_path(o, SettingsStore(dir.file("config.ini")), fake.prompts()));
    EXPECT_EQ(o.rom_path, dir.file("g.gba"));
    EXPECT_TRUE(o.pause_at_exit);
    EXPECT_EQ(fake.picks, 0);
    EXPECT_EQ(kqtest::read_file(dir.file("config.ini")), text);  // nothing written
}

// Without a usable configured path the prompt asks for the ROM and says why; the choice is
// stored by the caller once it loaded. A config.ini that cannot be read is not taken for one
// without a ROM path.
TEST(RomPath, WithoutAUsableConfiguredPathThePromptSaysWhyAndAsks) {
    // Suffix shared by both prompt texts; only the reason before it differs.
    const std::string ask = "\n\nPlease select your Tarnvale (USA) GBA ROM file to continue.";
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> make_config;
        std::string prompt;
    };
    // One case points at a file that is gone; the other makes config.ini a folder, whose message
    // names the read failure instead of claiming that no path is set.
    const Case cases[] = {
        {"path gone",
         [](const TempDir& dir) {
             kqtest::write_file(dir.file("config.ini"), "[Paths]\nrom_path = " + dir.file("gone.gba") + "\n");
         },
         "Kestrune Startup|No Tarnvale ROM file path configured." + ask},
        {"config a folder", [](const TempDir& dir) { ASSERT_EQ(::mkdir(dir.file("config.ini").c_str(), 0700), 0); },
         "Kestrune Startup|config.ini cannot be read (is a folder, not a file)." + ask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        kqtest::write_file(dir.file("chosen.gba"), "x");
        c.make_config(dir);
        // Taken before the call, so the check at the end holds whatever an unreadable config
        // yields here.
        const std::string config_before = stored_rom_path(dir.file("config.ini"));
        LaunchOptions o;
        FakePrompts fake;
        fake.choice = dir.file("chosen.gba");
        // true because the picked path is new to config.ini.
        EXPECT_TRUE(settle_rom_path(o, SettingsStore(dir.file("config.ini")), fake.prompts()));
        ASSERT_EQ(fake.shown.size(), 1u);
        EXPECT_EQ(fake.shown[0], c.prompt);
        EXPECT_EQ(o.rom_path, dir.file("chosen.gba"));
        EXPECT_TRUE(o.pause_at_exit);
        EXPECT_EQ(stored_rom_path(dir.file("config.ini")), config_before);  // the caller stores it once loaded
    }
}

// Both an empty pick and a pick that does not exist throw the same message. pause_at_exit stays
// false because the throw comes before any path is settled.
TEST(RomPath, NoValidChoiceIsFatal) {
    TempDir dir;
    for (const std::string& choice : {std::string(), dir.file("missing.gba")}) {
        LaunchOptions o;
        FakePrompts fake;
        fake.choice = choice;
        try {
            settle_rom_path(o, SettingsStore(dir.file("config.ini")), fake.prompts());
            ADD_FAILURE() << "accepted '" << choice << "'";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "No valid Tarnvale ROM file selected. Kestrune requires a ROM file to run.");
        }
        EXPECT_FALSE(o.pause_at_exit);
    }
}

// A line break in a stored path would open new ini sections, as "[Cheats]" shows. Both '\n' and
// '\r' are rejected with a throw, and the config keeps its earlier text.
TEST(RomPath, PathWithALineBreakIsNeverStored) {
    TempDir dir;
    kqtest::write_file(dir.file("config.ini"), "[Keep]\nk=v\n");
    for (const std::string& bad : {std::string("x.gba\n[Cheats]\nenabled=1"), std::string("y.gba\r")}) {
        LaunchOptions o;
        o.positionals = {bad};
        FakePrompts fake;
        EXPECT_THROW(settle_rom_path(o, SettingsStore(dir.file("config.ini")), fake.prompts()), std::runtime_error);
    }
    EXPECT_EQ(kqtest::read_file(dir.file("config.ini")), "[Keep]\nk=v\n");
}

// A missing entry, a component below a plain file and an over-long name all count as "not there".
// Only the permission failure throws, with a message mentioning "exists". Root skips that part
// because it bypasses permission bits. chmod restores access so the temporary folder can be
// removed.
TEST(RomPath, ExistenceQuery) {
    TempDir dir;
    kqtest::write_file(dir.file("f"), "x");
    EXPECT_TRUE(path_exists(dir.file("f")));
    EXPECT_TRUE(path_exists(dir.path()));
    EXPECT_FALSE(path_exists(dir.file("missing")));
    EXPECT_FALSE(path_exists(dir.file("f/below-a-file")));     // not a directory
    EXPECT_FALSE(path_exists(dir.path() + "/" + std::string(5000, 'n')));  // name too long
    if (::geteuid() != 0) {
        ASSERT_EQ(::mkdir(dir.file("locked").c_str(), 0000), 0);
        try {
            path_exists(dir.file("locked/x"));
            ADD_FAILURE() << "permission failure must be fatal";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("exists"), std::string::npos) << e.what();
        }
        ::chmod(dir.file("locked").c_str(), 0755);
    }
}

}  // namespace
