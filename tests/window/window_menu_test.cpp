// The main window and its menu bar, driven through the toolkit as a user would.
#include "window_fixture.h"

#include "core/ini_file.h"
#include "shell/main_menu.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using kqwin::click;
using kqwin::drain;
using kqwin::checked_ids;
using kqwin::WindowTest;

// Takes the toplevel's single child box, treats its first child as the menu bar and collects each
// top item's label as set, with the mnemonic underscore kept, so "_File" rather than "File".
std::vector<std::string> menubar_labels(Win32Window& w) {
    std::vector<std::string> labels;
    GtkWidget* box = gtk_bin_get_child(GTK_BIN(kqp::toplevel_of(w.handle())));
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    GtkWidget* bar = GTK_WIDGET(children->data);
    g_list_free(children);
    GList* items = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* i = items; i != nullptr; i = i->next) labels.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(i->data)));
    g_list_free(items);
    return labels;
}

// Shortcut text the item shows beside its label ("" when none).
std::string hint_of(Win32Window& w, int id) {
    // The item's child is an accel label. `gtk_accel_label_get_accel` leaves the key at 0 when no
    // accelerator was given, which maps to "". Otherwise the key and modifiers are rendered as the
    // toolkit shows them, e.g. Ctrl+O.
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(kqp::menu_item_of(w.handle(), id)));
    guint key = 0;
    GdkModifierType mods{};
    gtk_accel_label_get_accel(GTK_ACCEL_LABEL(label), &key, &mods);
    if (key == 0) return "";
    gchar* text = gtk_accelerator_get_label(key, mods);
    std::string out = text;
    g_free(text);
    return out;
}

// Checks the title, that the client area reaches 960x640 within `wait_client_size`'s three
// seconds, and the four top menus in order.
TEST_F(WindowTest, OpensWithTitleClientSizeAndFourMenus) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    EXPECT_EQ(w.handle()->title(), "Tarnvale (Native Recomp)");
    EXPECT_TRUE(kqwin::wait_client_size(w, 960, 640));
    EXPECT_EQ(menubar_labels(w), (std::vector<std::string>{"_File", "_Display", "_Settings", "_Help"}));
    // Defaults: 3:2, native preset, nearest, HUD and side panel on.
    EXPECT_EQ(checked_ids(w), (std::vector<int>{2001, 2101, 2201, 3003, 3004}));
    // 0 stands for a rate that could not be read; any reading must be at least 2 Hz.
    const double hz = w.monitor_refresh_rate();
    EXPECT_TRUE(hz == 0 || hz >= 2) << hz;
}

TEST_F(WindowTest, MenuTextsKeepMnemonicsAndShowHintsWithoutShortcuts) {
    // A null title makes the window fall back to its default title, which the next check relies
    // on.
    Win32Window w(960, 640, nullptr, store());
    ASSERT_TRUE(w.running);
    w.set_speed_indicator(1);  // the suffix goes after the default title
    // The indicator appends two spaces and ">> FAST FORWARD" to the title; it is reset to 0 before
    // the menu checks.
    EXPECT_EQ(w.handle()->title(), "Tarnvale (Native Recomp)  >> FAST FORWARD");
    w.set_speed_indicator(0);
    struct Case {
        int id;
        const char* label;
        const char* hint;
    };
    // Each case pairs an id with its label exactly as stored, underscore before the mnemonic
    // letter, and the shortcut text `hint_of` reads; "" expects no hint at all.
    const Case cases[] = {
        {1001, "_Open GBA ROM...", "Ctrl+O"},
        {1003, "Quick _Save State", "F5"},
        {1013, "Save Slot _3", "Ctrl+F3"},
        {1025, "Load Slot _5", "Shift+F5"},
        {1007, "_Rewind / Time Travel", "BackSpace"},
        {1008, "_Fast-Forward (toggle)", "Tab"},
        {1009, "_Undo Last Order", "Ctrl+Z"},
        {1002, "E_xit", ""},
        {2005, "21:10 Window Mode (1134x540)", ""},
        {2103, "1_080p (1920x1080)", ""},
        {3002, "_Configure Controls & Gamepad...", ""},
        {3003, "Show _Tactical Intel HUD Overlay", "F2"},
        {3007, "Enable _Cheats ([Cheats] in config.ini)", ""},
        {4002, "_About Kestrune...", ""},
    };
    for (const Case& c : cases) {
        GtkWidget* item = kqp::menu_item_of(w.handle(), c.id);
        // A missing item stops the test rather than passing a null widget to the label calls.
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(std::string(gtk_menu_item_get_label(GTK_MENU_ITEM(item))), c.label) << c.id;
        EXPECT_EQ(hint_of(w, c.id), c.hint) << c.id;
    }
    // Hints are text only: no accelerator group is attached to the window.
    EXPECT_EQ(gtk_accel_groups_from_object(G_OBJECT(kqp::toplevel_of(w.handle()))), nullptr);
}

// The expected outcome of one click: `save`/`load` are the pending state paths ("" for none) and
// the flags are the one-shot undo, rewind and record requests.
struct RequestCase {
    int id;
    std::string save, load;
    bool undo, rewind, record;
};

TEST_F(WindowTest, FileCommandsRaiseTheirRequests) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    // Quick save 1003 and quick load 1004 use slot 0; 1011–1015 save and 1021–1025 load slots 1–5,
    // each as state_N.ss.
    const RequestCase cases[] = {
        {1003, "state_0.ss", "", false, false, false}, {1004, "", "state_0.ss", false, false, false},
        {1011, "state_1.ss", "", false, false, false}, {1012, "state_2.ss", "", false, false, false},
        {1013, "state_3.ss", "", false, false, false}, {1014, "state_4.ss", "", false, false, false},
        {1015, "state_5.ss", "", false, false, false}, {1021, "", "state_1.ss", false, false, false},
        {1022, "", "state_2.ss", false, false, false}, {1023, "", "state_3.ss", false, false, false},
        {1024, "", "state_4.ss", false, false, false}, {1025, "", "state_5.ss", false, false, false},
        {1009, "", "", true, false, false},            {1007, "", "", false, true, false},
        {1010, "", "", false, false, true},
    };
    for (const RequestCase& c : cases) {
        // Each `take_` call empties one pending request, so every case starts clean and only its
        // own click shows up.
        w.take_pending_save();
        w.take_pending_load();
        w.take_undo_request();
        w.take_rewind_request();
        w.take_record_toggle_request();
        click(w, c.id);
        EXPECT_EQ(w.requests().save(), c.save) << c.id;
        EXPECT_EQ(w.requests().load(), c.load) << c.id;
        EXPECT_EQ(w.requests().undo(), c.undo) << c.id;
        EXPECT_EQ(w.requests().rewind(), c.rewind) << c.id;
        EXPECT_EQ(w.requests().record_toggle(), c.record) << c.id;
        EXPECT_TRUE(w.requests().rom().empty() && w.requests().replay().empty()) << c.id;
    }
    // A second request before the loop takes the first replaces the path.
    click(w, 1013);
    // 1013 first asks for state_3.ss; 1003 then replaces it with state_0.ss, as the check below
    // expects.
    click(w, 1003);
    EXPECT_EQ(w.requests().save(), "state_0.ss");
    // Request commands write no settings.
    EXPECT_FALSE(std::filesystem::exists(config_path()));
    // Called directly, bypassing the menu, to show an unknown id neither throws nor stops the
    // window.
    w.on_command(9999);  // not in the table: nothing happens
    EXPECT_TRUE(w.running);
}

TEST_F(WindowTest, CheckMarksChangeOnlyWithTheProgramsState) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    // Marks are read straight from the platform window, so the test sees what the menu shows.
    kqp::Window& win = *w.handle();

    // A click on "Record Replay" asks for a recording; the mark waits for the recording itself.
    click(w, 1010);
    EXPECT_TRUE(w.requests().record_toggle());
    // The click raises only the toggle request; the mark follows `set_recording_indicator`, not
    // the click.
    EXPECT_FALSE(win.is_checked(1010));
    w.set_recording_indicator(true);
    EXPECT_TRUE(win.is_checked(1010));
    click(w, 1010);
    // Clicking again while recording keeps the mark, because it tracks the indicator alone.
    EXPECT_TRUE(win.is_checked(1010));
    w.set_recording_indicator(false);
    EXPECT_FALSE(win.is_checked(1010));

    // The click alone leaves the mark; the command, run when the queue is drained, sets it.
    gtk_menu_item_activate(GTK_MENU_ITEM(kqp::menu_item_of(&win, 3007)));
    // Activation only queues the command as an event; neither the flag nor the mark moves until
    // the queue is drained.
    EXPECT_FALSE(win.is_checked(3007));
    EXPECT_FALSE(w.display().cheats_enabled);
    drain(w);
    EXPECT_TRUE(w.display().cheats_enabled);
    EXPECT_TRUE(win.is_checked(3007));

    // Fast-forward reports each switch on stdout; both lines are compared at the end.
    testing::internal::CaptureStdout();
    click(w, 1008);
    EXPECT_TRUE(w.fast_forward_latch);
    EXPECT_TRUE(win.is_checked(1008));
    click(w, 1008);
    EXPECT_FALSE(w.fast_forward_latch);
    EXPECT_FALSE(win.is_checked(1008));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Fast-forward ON (toggle)\nFast-forward OFF\n");

    // Setters called by the program move the marks of their group.
    w.set_video_filter(2);
    // Aspect mode 5 maps to item 2006 (stretch).
    w.set_aspect_mode(5);
    w.set_internal_resolution(7);  // no item for 7: no resolution mark
    w.set_show_hud(false);
    w.set_input_display(true);
    // 2006 for aspect 5, 2203 for filter 2, 3004 sidebar still on by default, 3005 input display,
    // and 3007 cheats left on above; 3003 is off and no 2101–2104 item is marked.
    EXPECT_EQ(checked_ids(w), (std::vector<int>{2006, 2203, 3004, 3005, 3007}));
}

// One display item and what must follow its click: the client size, the Display marks and one
// saved key.
struct DisplayCase {
    int id;
    int width, height;  // expected client size
    std::vector<int> marks;
    const char* key;
    int value;
};

TEST_F(WindowTest, DisplayItemsResizeMarkAndSave) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    // Cases run in order on one window, so each expects the marks the earlier ones left.
    // Resolution items 2101–2104 save values 0–3 and size a 3:2 client at 480x320, 960x640,
    // 1200x800 and 1440x960.
    const DisplayCase cases[] = {
        {2003, 1152, 648, {2003, 2101, 2201}, "aspect_ratio", 2},
        {2004, 1260, 540, {2004, 2101, 2201}, "aspect_ratio", 3},
        {2005, 1134, 540, {2005, 2101, 2201}, "aspect_ratio", 4},
        {2006, 1134, 540, {2006, 2101, 2201}, "aspect_ratio", 5},  // stretch keeps the size
        {2002, 960, 720, {2002, 2101, 2201}, "aspect_ratio", 1},
        {2103, 1200, 800, {2002, 2103, 2201}, "internal_resolution", 2},  // "1080p" is 1200 x 800
        {2104, 1440, 960, {2002, 2104, 2201}, "internal_resolution", 3},
        {2101, 480, 320, {2002, 2101, 2201}, "internal_resolution", 0},
        {2102, 960, 640, {2002, 2102, 2201}, "internal_resolution", 1},
        {2202, 960, 640, {2002, 2102, 2202}, "video_filter", 1},
        {2203, 960, 640, {2002, 2102, 2203}, "video_filter", 2},
        {2001, 960, 640, {2001, 2102, 2203}, "aspect_ratio", 0},  // resizes even to the size it has
    };
    for (const DisplayCase& c : cases) {
        click(w, c.id);
        EXPECT_TRUE(kqwin::wait_client_size(w, c.width, c.height)) << c.id;
        std::vector<int> marks = checked_ids(w);
        // Ids from 3000 up are Settings toggles; dropping them leaves only the aspect, resolution
        // and filter marks.
        marks.erase(std::remove_if(marks.begin(), marks.end(), [](int id) { return id >= 3000; }), marks.end());
        EXPECT_EQ(marks, c.marks) << c.id;
        IniFile ini;
        ASSERT_TRUE(ini.load(config_path())) << c.id;
        // The -1 default makes a missing key fail instead of matching.
        EXPECT_EQ(ini.get_int("Display", c.key, -1), c.value) << c.id;
    }
}

// `flag` is a pointer to a member of `DisplaySettings`, read with `.*` on the window's current
// display settings.
struct ToggleCase {
    int id;
    bool DisplaySettings::*flag;
    const char* section;
    const char* key;
    const char* line;  // console line after switching on ("" for none)
};

TEST_F(WindowTest, SettingsTogglesFlipMarkSaveAndReport) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    // Keys the window does not own survive its saves.
    kqtest::write_file(config_path(), "[Rewind]\nenabled = 1\n[Cheats]\ncode1 = 02000000:01\n");
    const ToggleCase cases[] = {
        {3003, &DisplaySettings::show_hud, "Display", "show_hud", ""},
        {3004, &DisplaySettings::sidebar, "Display", "sidebar", "Tactical Sidebar: "},
        {3005, &DisplaySettings::input_display, "Replay", "input_display", "Input Display: "},
        {3006, &DisplaySettings::hd_text, "Display", "hd_text", "HD Text Replacement: "},
        {3007, &DisplaySettings::cheats_enabled, "Cheats", "enabled", "Cheats: "},
    };
    for (const ToggleCase& c : cases) {
        // Two rounds turn each flag on and then off, so both console messages are checked and the
        // flag ends where it began.
        for (int round = 0; round < 2; ++round) {
            const bool before = w.display().*c.flag;
            testing::internal::CaptureStdout();
            click(w, c.id);
            const std::string out = testing::internal::GetCapturedStdout();
            const bool now = w.display().*c.flag;
            EXPECT_EQ(now, !before) << c.id;
            EXPECT_EQ(w.handle()->is_checked(c.id), now) << c.id;
            IniFile ini;
            ASSERT_TRUE(ini.load(config_path()));
            EXPECT_EQ(ini.get(c.section, c.key, "?"), now ? "1" : "0") << c.id;
            EXPECT_EQ(ini.get("Rewind", "enabled", "?"), "1");
            EXPECT_EQ(ini.get("Cheats", "code1", "?"), "02000000:01");
            // An empty line means the toggle prints nothing; otherwise the prefix is followed by
            // ENABLED or DISABLED for the new value.
            std::string expected = *c.line ? std::string(c.line) + (now ? "ENABLED\n" : "DISABLED\n") : "";
            if (c.id == 3006 && round == 0) {
                // Turning HD text on with no pack in place prints this notice before the status
                // line; turning it off does not.
                expected = "HD text: no pack at data/hd/tiles/tiles.ini (run kq-hd-capture to build one)\n" + expected;
            }
            EXPECT_EQ(out, expected) << c.id << " round " << round;
        }
    }
    // Every key the window owns is written by every save.
    IniFile ini;
    ASSERT_TRUE(ini.load(config_path()));
    for (const char* key : {"aspect_ratio", "internal_resolution", "video_filter", "show_hud", "sidebar", "vsync",
                            "hd_text"}) {
        // The "?" default tells an absent key from any written value.
        EXPECT_NE(ini.get("Display", key, "?"), "?") << key;
    }
    // No ROM is pending in this test, so no save writes `rom_path`.
    EXPECT_EQ(ini.get("Paths", "rom_path", "?"), "?");  // written only while a ROM is pending
}

TEST_F(WindowTest, UnreadableConfigIsNotRewritten) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    // A folder at the config path cannot be read as a file, so every save must stop before
    // writing.
    std::filesystem::create_directory(config_path());  // exists, cannot be read as a file
    testing::internal::CaptureStderr();
    click(w, 3004);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Settings not saved: cannot read config.ini (is a folder, not a file)\n");
    // The toggle still flips `sidebar` (default on) even though the save was refused.
    EXPECT_FALSE(w.display().sidebar);  // the setting itself still changes
    EXPECT_TRUE(std::filesystem::is_directory(config_path()));
}

TEST_F(WindowTest, CloseButtonAndExitQuitWithoutDestroyingTheWindow) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    GtkWindow* top = kqp::toplevel_of(w.handle());
    // The close button only queues a Quit event; `drain` returns false on meeting it, and the
    // window stays shown.
    gtk_window_close(top);
    EXPECT_FALSE(drain(w));
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(top)));
    // A single close queues a single Quit, so the next drain finds none.
    EXPECT_TRUE(drain(w));  // one quit per request
    // Exit goes through the command queue: its dispatch queues a Quit, which the same drain loop
    // then reaches.
    gtk_menu_item_activate(GTK_MENU_ITEM(kqp::menu_item_of(w.handle(), 1002)));
    EXPECT_FALSE(drain(w));  // the Exit command asks to quit, and the same drain meets the quit
}

}  // namespace
