// The window's settings in config.ini: loading with defaults and clamps, saving every key,
// the round trip, and saves that must not destroy a config.ini they cannot read.
#include "window_fixture.h"

#include "core/ini_file.h"
#include "shell/input_bindings.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

using kqwin::checked_ids;
using kqwin::WindowTest;

// Writes config.ini, loads it as the loop does and hands it to the window.
void load_config(const std::string& path, Win32Window& w, const std::string& text) {
    // ASSERT_TRUE in a void helper returns from the helper only, so the calling test still runs on
    // after a failed load.
    kqtest::write_file(path, text);
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    w.load_settings(ini);
}

IniFile read_config(const std::string& path) {
    IniFile ini;
    // EXPECT rather than ASSERT so a value can be returned; on failure the IniFile is empty and
    // later lookups give their fallbacks.
    EXPECT_TRUE(ini.load(path));
    return ini;
}

TEST_F(WindowTest, ConfigWithoutDisplaySectionGivesTheLoadedDefaults) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    // Loading a config with no Display section must print nothing.
    testing::internal::CaptureStdout();
    load_config(config_path(), w, "[Rewind]\nenabled = 1\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // With internal resolution 0 the client area is 480 x 320. The cases below map resolution 1 to
    // 960 x 640, 2 to 1200 x 800 and 3 to 1440 x 960.
    EXPECT_TRUE(kqwin::wait_client_size(w, 480, 320));
    EXPECT_EQ(w.display().aspect_mode, 0);
    EXPECT_EQ(w.display().internal_resolution, 0);
    EXPECT_EQ(w.display().video_filter, 1);  // bilinear once settings were loaded
    EXPECT_TRUE(w.display().show_hud);
    EXPECT_TRUE(w.display().sidebar);
    EXPECT_TRUE(w.display().vsync);
    EXPECT_FALSE(w.display().input_display);
    EXPECT_FALSE(w.display().hd_text);
    EXPECT_FALSE(w.display().cheats_enabled);
    // Checked menu ids. From the pattern checked below, aspect 0 gives 2001, resolution 0 gives
    // 2101 and filter 1 gives 2202.
    EXPECT_EQ(checked_ids(w), (std::vector<int>{2001, 2101, 2202, 3003, 3004}));
    // 90 is row A's default key, shown as "Z" in the remap dialog.
    EXPECT_EQ(w.bindings().keys[0].virtual_key, 90);
    EXPECT_EQ(w.bindings().controller_index, 0);
}

// A config text and the state expected after loading it: clamped indexes, the resulting client
// size and the five flags.
struct LoadCase {
    const char* text;
    int32_t aspect, resolution, filter;
    int width, height;
    bool hud, sidebar, vsync, input_display, cheats;
};

TEST_F(WindowTest, LoadedValuesAreClampedAndApplied) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    // Out-of-range indexes are clamped. Aspect 9 becomes 5 and -2 becomes 0; resolution 7 becomes
    // 3 and -4 becomes 0; filter 5 becomes 2 and -1 becomes 0. Flags read any nonzero value as
    // true, so show_hud = 2, sidebar = -1 and cheats enabled = 7 are all on.
    const LoadCase cases[] = {
        {"[Display]\naspect_ratio = 9\n", 5, 0, 1, 480, 320, true, true, true, false, false},
        {"[Display]\naspect_ratio = -2\ninternal_resolution = 7\n", 0, 3, 1, 1440, 960, true, true, true, false,
         false},
        {"[Display]\naspect_ratio = 3\ninternal_resolution = -4\nvideo_filter = 5\n", 3, 0, 2, 480, 320, true, true,
         true, false, false},
        {"[Display]\ninternal_resolution = 2\nvideo_filter = -1\n", 0, 2, 0, 1200, 800, true, true, true, false,
         false},
        // A value that does not start with a number takes the default; 0x10 reads as 0.
        {"[Display]\nvideo_filter = FF\ninternal_resolution = 0x10\n", 0, 0, 1, 480, 320, true, true, true, false,
         false},
        {"[Display]\nshow_hud = 0\nsidebar = 0\nvsync = 0\n[Replay]\ninput_display = 1\n[Cheats]\nenabled = 1\n", 0,
         0, 1, 480, 320, false, false, false, true, true},
        {"[Display]\nshow_hud = 2\nsidebar = -1\ninternal_resolution = 1\n[Cheats]\nenabled = 7\n", 0, 1, 1, 960,
         640, true, true, true, false, true},
    };
    for (const LoadCase& c : cases) {
        load_config(config_path(), w, c.text);
        EXPECT_EQ(w.display().aspect_mode, c.aspect) << c.text;
        EXPECT_EQ(w.display().internal_resolution, c.resolution) << c.text;
        EXPECT_EQ(w.display().video_filter, c.filter) << c.text;
        EXPECT_TRUE(kqwin::wait_client_size(w, c.width, c.height)) << c.text;
        EXPECT_EQ(w.display().show_hud, c.hud) << c.text;
        EXPECT_EQ(w.display().sidebar, c.sidebar) << c.text;
        EXPECT_EQ(w.display().vsync, c.vsync) << c.text;
        EXPECT_EQ(w.display().input_display, c.input_display) << c.text;
        EXPECT_EQ(w.display().cheats_enabled, c.cheats) << c.text;
        const std::vector<int> marks = checked_ids(w);
        // The menu marks follow the values: for example, aspect 5 checks 2006 and resolution 3
        // checks 2104.
        EXPECT_TRUE(std::count(marks.begin(), marks.end(), 2001 + c.aspect)) << c.text;
        EXPECT_TRUE(std::count(marks.begin(), marks.end(), 2101 + c.resolution)) << c.text;
        EXPECT_TRUE(std::count(marks.begin(), marks.end(), 2201 + c.filter)) << c.text;
        // 3007 is checked exactly when cheats are on.
        EXPECT_EQ(std::count(marks.begin(), marks.end(), 3007) == 1, c.cheats) << c.text;
    }
    // A flag read as true is written back as 1.
    w.save_settings_to_config();
    const IniFile ini = read_config(config_path());
    EXPECT_EQ(ini.get("Display", "show_hud", "?"), "1");
    EXPECT_EQ(ini.get("Cheats", "enabled", "?"), "1");
}

TEST_F(WindowTest, HdTextFromConfigTriesThePackOnce) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    // Printed once when turning HD text on finds no pack.
    const std::string no_pack = "HD text: no pack at data/hd/tiles/tiles.ini (run kq-hd-capture to build one)\n";
    testing::internal::CaptureStdout();
    load_config(config_path(), w, "[Display]\nhd_text = 1\n");
    // The pack is looked for while the settings load.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), no_pack);
    EXPECT_TRUE(w.display().hd_text);
    testing::internal::CaptureStdout();
    w.set_hd_text(false);
    w.set_hd_text(true);  // the pack is not looked for again
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The menu's HD text item 3006 stays checked after the off-and-on.
    EXPECT_TRUE(w.handle()->is_checked(3006));

    // Zero in config.ini leaves the flag as it is.
    load_config(config_path(), w, "[Display]\nhd_text = 0\n");
    EXPECT_TRUE(w.display().hd_text);

    // Off and on again from the menu: no second attempt.
    testing::internal::CaptureStdout();
    // Each click toggles the setting and prints its new state, but no second look for the pack is
    // printed.
    kqwin::click(w, 3006);
    kqwin::click(w, 3006);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "HD Text Replacement: DISABLED\nHD Text Replacement: ENABLED\n");
}

TEST_F(WindowTest, SettingsRoundTripThroughConfig) {
    kqtest::write_file(config_path(),
                       "[Patches]\nips_path = fix.ips\n[Randomize]\n0x02000000 = 1:5\n[Cheats]\ncode1 = 02000000:01\n"
                       "[Input]\nkey_b = 66\n");
    {
        // Scoped so that window a is gone before the file is read; the save itself is the explicit
        // call at the end of the scope.
        Win32Window a(960, 640, "Tarnvale (Native Recomp)", store());
        ASSERT_TRUE(a.running);
        a.set_aspect_mode(3);
        a.set_internal_resolution(2);
        a.set_video_filter(2);
        a.set_show_hud(false);
        a.set_sidebar(false);
        a.set_vsync(false);
        a.set_input_display(true);
        a.set_cheats_enabled(true);
        // Each row is {virtual_key, pad_mask}.
        a.bindings().keys[0] = {65, 0x4000};
        // Row 9 is zeroed; it is written as 0 and reloads as its default.
        a.bindings().keys[9] = {0, 0};
        a.bindings().controller_index = -1;
        a.bindings().mouse_enabled = true;
        a.save_settings_to_config();
    }
    IniFile ini = read_config(config_path());
    // Every key the window owns, also those missing before, and every foreign key.
    for (const char* key : {"aspect_ratio", "internal_resolution", "video_filter", "show_hud", "sidebar", "vsync",
                            "hd_text"}) {
        // The "?" fallback marks a missing key.
        EXPECT_NE(ini.get("Display", key, "?"), "?") << key;
    }
    EXPECT_EQ(ini.get("Cheats", "enabled", "?"), "1");
    EXPECT_EQ(ini.get("Replay", "input_display", "?"), "1");
    EXPECT_EQ(ini.sections().at("Input").size(), 22u);
    // Window a never loaded this file, so its default 88 replaces the file's 66.
    EXPECT_EQ(ini.get("Input", "key_b", "?"), "88");  // the window's value replaces the file's
    EXPECT_EQ(ini.get("Input", "key_l", "?"), "0");
    EXPECT_EQ(ini.get("Input", "controller_index", "?"), "-1");
    EXPECT_EQ(ini.get("Patches", "ips_path", "?"), "fix.ips");
    EXPECT_EQ(ini.get("Randomize", "0x02000000", "?"), "1:5");
    EXPECT_EQ(ini.get("Cheats", "code1", "?"), "02000000:01");
    // The window writes no Paths section of its own.
    EXPECT_EQ(ini.get("Paths", "rom_path", "?"), "?");

    Win32Window b(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(b.running);
    b.load_settings(ini);
    EXPECT_EQ(b.display().aspect_mode, 3);
    EXPECT_EQ(b.display().internal_resolution, 2);
    EXPECT_EQ(b.display().video_filter, 2);
    EXPECT_FALSE(b.display().show_hud);
    EXPECT_FALSE(b.display().sidebar);
    EXPECT_FALSE(b.display().vsync);
    EXPECT_TRUE(b.display().input_display);
    EXPECT_TRUE(b.display().cheats_enabled);
    // Never turned on in window a, so it reloads as off.
    EXPECT_FALSE(b.display().hd_text);
    EXPECT_EQ(b.bindings().keys[0].virtual_key, 65);
    EXPECT_EQ(b.bindings().keys[0].pad_mask, 0x4000);
    EXPECT_EQ(b.bindings().keys[9].virtual_key, 81);  // 0 is no usable key: the default comes back
    EXPECT_EQ(b.bindings().controller_index, -1);
    EXPECT_TRUE(b.bindings().mouse_enabled);
    // Resolution 2 gives a 1200 x 800 client area.
    EXPECT_TRUE(kqwin::wait_client_size(b, 1200, 800));
}

// A pending ROM is only a request: the window's saves keep the remembered path, which the
// game loop replaces once the new ROM has booted.
TEST_F(WindowTest, PendingRomIsNeverWrittenByTheWindow) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    kqtest::write_file(config_path(), "[Paths]\nrom_path = other.gba\n");
    // The request is held in the window; the save below and the menu click after it both leave the
    // file's rom_path alone.
    w.set_pending_rom("games/tarnvale.gba");
    w.save_settings_to_config();
    kqwin::click(w, 3004);
    EXPECT_EQ(read_config(config_path()).get("Paths", "rom_path", "?"), "other.gba");
    // The request is still pending and handed over intact.
    EXPECT_EQ(w.take_pending_rom(), "games/tarnvale.gba");
}

TEST_F(WindowTest, SaveCreatesAMissingConfigButLeavesAnUnreadableOne) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    testing::internal::CaptureStderr();
    // No config exists yet: the save creates it and reports nothing on stderr.
    w.save_settings_to_config();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const IniFile created = read_config(config_path());
    // The seven Display keys listed in the round-trip test, and the 22 Input entries.
    EXPECT_EQ(created.sections().at("Display").size(), 7u);
    EXPECT_EQ(created.sections().at("Input").size(), 22u);

    // Too large to load: the store would start empty and drop every other key.
    std::string big = "[Cheats]\ncode1 = 02000000:01\n[Pad]\n";
    while (big.size() <= IniFile::kMaxFileSize) big += "filler = 0123456789abcdef0123456789abcdef\n";
    kqtest::write_file(config_path(), big);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // Menu item 3005 toggles input display and tries to save, which is refused.
    kqwin::click(w, 3005);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Input Display: ENABLED\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Settings not saved: cannot read config.ini (file too large)\n");
    // The setting still changes in memory even though it could not be saved.
    EXPECT_TRUE(w.display().input_display);
    // The oversized file is left exactly as written.
    EXPECT_EQ(kqtest::read_file(config_path()), big);
}

// Any values in the window's sections load within range and survive a save and reload.
TEST_F(WindowTest, RandomSettingsLoadInRangeAndReloadTheSame) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    const char* const keys[][2] = {{"Display", "aspect_ratio"}, {"Display", "internal_resolution"},
                                   {"Display", "video_filter"}, {"Display", "show_hud"},
                                   {"Display", "sidebar"},      {"Display", "vsync"},
                                   {"Display", "hd_text"},      {"Cheats", "enabled"},
                                   {"Replay", "input_display"}, {"Input", "key_a"}};
    // Edge inputs: extreme and just-overflowing 32-bit values, hex, letters, empty, padded,
    // signed, double sign and exponent forms.
    const char* const samples[] = {"0", "-1", "1", "2", "5", "6", "9", "2147483647", "-2147483648", "2147483648",
                                   "0x10", "FF", "", " 3 ", "+2", "--1", "1e3"};
    // The fixed seed makes the 40 rounds repeat identically on every run.
    std::mt19937 rng(2102);
    testing::internal::CaptureStdout();
    for (int round = 0; round < 40; ++round) {
        std::string text;
        for (const auto& key : keys) {
            // About a quarter of the keys are left out of each round's text.
            if (rng() % 4 == 0) continue;
            text += std::string("[") + key[0] + "]\n" + key[1] + " = ";
            // About a third of the included keys get a random signed 32-bit value instead of a
            // sample.
            if (rng() % 3 == 0) {
                text += std::to_string(static_cast<int32_t>(rng()));
            } else {
                text += samples[rng() % std::size(samples)];
            }
            text += "\n";
        }
        load_config(config_path(), w, text);
        // The same ranges that the clamping cases above reach: aspect 0..5, resolution 0..3,
        // filter 0..2.
        ASSERT_TRUE(w.display().aspect_mode >= 0 && w.display().aspect_mode <= 5) << text;
        ASSERT_TRUE(w.display().internal_resolution >= 0 && w.display().internal_resolution <= 3) << text;
        ASSERT_TRUE(w.display().video_filter >= 0 && w.display().video_filter <= 2) << text;
        // A zero or unusable key_a falls back to its default, so row A keeps a positive key.
        ASSERT_GT(w.bindings().keys[0].virtual_key, 0) << text;

        const int32_t aspect = w.display().aspect_mode, resolution = w.display().internal_resolution, filter = w.display().video_filter;
        const bool flags[] = {w.display().show_hud, w.display().sidebar, w.display().vsync, w.display().hd_text, w.display().cheats_enabled, w.display().input_display};
        w.save_settings_to_config();
        // Reloading what was just saved must give back the same values and flags.
        w.load_settings(read_config(config_path()));
        EXPECT_EQ(w.display().aspect_mode, aspect) << text;
        EXPECT_EQ(w.display().internal_resolution, resolution) << text;
        EXPECT_EQ(w.display().video_filter, filter) << text;
        const bool again[] = {w.display().show_hud, w.display().sidebar, w.display().vsync, w.display().hd_text, w.display().cheats_enabled, w.display().input_display};
        EXPECT_TRUE(std::equal(std::begin(flags), std::end(flags), std::begin(again))) << text;
    }
    // Ends the stdout capture; the text, such as HD pack messages, is not checked.
    testing::internal::GetCapturedStdout();
}

}  // namespace
