// The event pump driven by scripted input devices: requests, function keys, hotkeys and the
// picture rectangle the pointer is mapped through.
#include "pumped_window.h"

#include "core/ini_file.h"
#include "platform/key_state.h"
#include "shell/main_menu.h"
#include "shell/platform_input_devices.h"
#include "shell/window_actions.h"

#include <sstream>
#include <string>

namespace {

constexpr int kF2 = 113, kF4 = 115, kF5 = 116, kF6 = 117, kF7 = 118, kF8 = 119, kF9 = 120;
constexpr int kShift = 16, kCtrl = 17, kAlt = 18, kBack = 8, kTab = 9;

class PumpTest : public kqwin::PumpedWindowTest {
protected:
    void SetUp() override {
        PumpedWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(kqwin::wait_client_size(*w, 960, 640));
    }

    // Standard output of one pump with these keys held.
    std::string pump_output(std::set<int> held) {
        testing::internal::CaptureStdout();
        pump(std::move(held));
        return testing::internal::GetCapturedStdout();
    }

};

TEST_F(PumpTest, QuickSaveAndLoadRaiseOneRequestPerPress) {
    // Held for many passes: one request, one line.
    EXPECT_EQ(pump_output({kF5}), "Quick Save State requested: state_0.ss\n");
    EXPECT_EQ(pump_output({kF5}), "");
    EXPECT_EQ(pump_output({kF5}), "");
    EXPECT_EQ(w->take_pending_save(), "state_0.ss");
    EXPECT_EQ(w->take_pending_save(), "");  // taken: the second call in the pass finds none
    EXPECT_EQ(pump_output({kF5}), "");
    EXPECT_EQ(w->take_pending_save(), "");
    // Released and pressed again: the next request.
    pump();
    EXPECT_EQ(pump_output({kF5}), "Quick Save State requested: state_0.ss\n");
    EXPECT_EQ(w->take_pending_save(), "state_0.ss");

    // Both in one pass: each its own path and line, F5's first.
    pump();
    EXPECT_EQ(pump_output({kF9, kF5}),
              "Quick Save State requested: state_0.ss\nQuick Load State requested: state_0.ss\n");
    EXPECT_EQ(w->take_pending_save(), "state_0.ss");
    EXPECT_EQ(w->take_pending_load(), "state_0.ss");
}

TEST_F(PumpTest, SlotDigitIsReadAtThePress) {
    struct Case {
        std::set<int> digits;
        const char* path;
    };
    const Case cases[] = {
        {{}, "state_0.ss"},         {{'3'}, "state_3.ss"},      {{'9'}, "state_9.ss"},
        {{'0', '5'}, "state_0.ss"}, {{'7', '2'}, "state_2.ss"}, {{'1', '9'}, "state_1.ss"},
    };
    for (int key : {kF5, kF9}) {
        for (const Case& c : cases) {
            std::set<int> held = c.digits;
            held.insert(key);
            pump();
            pump(held);
            EXPECT_EQ(key == kF5 ? w->take_pending_save() : w->take_pending_load(), c.path) << key;
        }
    }
    // A digit that goes down while F5 is already held changes nothing.
    pump();
    pump({kF5});
    pump({kF5, '4'});
    EXPECT_EQ(w->take_pending_save(), "state_0.ss");
    // A digit alone asks for nothing.
    pump({'3'});
    EXPECT_EQ(w->take_pending_save(), "");
    EXPECT_EQ(w->take_pending_load(), "");
}

TEST_F(PumpTest, RecordAndStopKeysAreEdgeTriggeredFlags) {
    EXPECT_EQ(pump_output({kF6, kF7}), "");
    pump({kF6, kF7});
    EXPECT_TRUE(w->take_record_toggle_request());
    EXPECT_TRUE(w->take_stop_playback_request());
    pump({kF6, kF7});
    EXPECT_FALSE(w->take_record_toggle_request());
    EXPECT_FALSE(w->take_stop_playback_request());
    pump();
    pump({kF6});
    pump();
    pump({kF6});  // two presses before the loop takes them: still one request
    EXPECT_TRUE(w->take_record_toggle_request());
    EXPECT_FALSE(w->take_record_toggle_request());
    EXPECT_FALSE(w->take_stop_playback_request());
}

TEST_F(PumpTest, UndoChordStaysPendingUntilTaken) {
    pump({kCtrl, 'Z'});
    EXPECT_TRUE(w->requests().undo());
    // Held across passes in which the loop does not take it: still one request.
    pump({kCtrl, 'Z'});
    pump({kCtrl, 'Z'});
    EXPECT_TRUE(w->take_undo_request());
    pump({kCtrl, 'Z'});
    EXPECT_FALSE(w->take_undo_request());
    // Released, then pressed again: the next request.
    pump({kCtrl});
    EXPECT_FALSE(w->requests().undo());
    pump({kCtrl, 'Z'});
    EXPECT_TRUE(w->take_undo_request());
    // Z alone is the A key, not undo.
    pump();
    EXPECT_EQ(pump({'Z'}), 0x001);
    EXPECT_FALSE(w->requests().undo());
}

TEST_F(PumpTest, KeysAreOredAndHotkeysHeldFollowEachPass) {
    GbaKeys keys = 0x200;  // a key the caller already holds (steering, say)
    dev.keys_down = {'Z', 38, kBack};
    ASSERT_TRUE(w->pump_events(keys));
    EXPECT_EQ(keys, 0x200 | 0x001 | 0x040);
    EXPECT_EQ(w->input.keys, 0x001 | 0x040);
    EXPECT_EQ(w->input.dpad_held, 0x040);
    EXPECT_TRUE(w->rewind_held);
    EXPECT_FALSE(w->fast_forward_held);

    pump({kTab});
    EXPECT_FALSE(w->rewind_held);
    EXPECT_TRUE(w->fast_forward_held);
    EXPECT_EQ(w->input.keys, 0);  // the frame is cleared every pass
    pump();
    EXPECT_FALSE(w->fast_forward_held);
    EXPECT_EQ(w->input.hotkeys, 0);
}

TEST_F(PumpTest, SettingsKeysToggleSaveAndReport) {
    kqtest::write_file(config_path(), "[Rewind]\nenabled = 1\n");
    struct Case {
        int vk;
        bool DisplaySettings::*flag;
        const char* section;
        const char* key;
        const char* line;
        int menu_id;
    };
    const Case cases[] = {
        {kF2, &DisplaySettings::show_hud, "Display", "show_hud", "Tactical Intel HUD: ", menu_id::kShowHud},
        {kF4, &DisplaySettings::sidebar, "Display", "sidebar", "Tactical Sidebar: ", menu_id::kShowSidebar},
        {kF8, &DisplaySettings::input_display, "Replay", "input_display", "Input Display: ", menu_id::kInputDisplay},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {
            const bool before = w->display().*c.flag;
            pump();
            const std::string out = pump_output({c.vk});
            const bool now = w->display().*c.flag;
            EXPECT_EQ(now, !before) << c.vk;
            EXPECT_EQ(out, std::string(c.line) + (now ? "ENABLED\n" : "DISABLED\n")) << c.vk;
            EXPECT_EQ(w->handle()->is_checked(c.menu_id), now) << c.vk;
            IniFile ini;
            ASSERT_TRUE(ini.load(config_path()));
            EXPECT_EQ(ini.get(c.section, c.key, "?"), now ? "1" : "0") << c.vk;
            EXPECT_EQ(ini.get("Rewind", "enabled", "?"), "1");
            EXPECT_EQ(ini.get("Input", "key_a", "?"), "90");  // every save writes the bindings
            // Held: no second toggle.
            EXPECT_EQ(pump_output({c.vk}), "") << c.vk;
            EXPECT_EQ(w->display().*c.flag, now) << c.vk;
        }
    }
}

TEST_F(PumpTest, SlotChordsSaveAndLoadTheirSlotsAsTheMenuItemsDo) {
    for (int slot = 1; slot <= 5; ++slot) {
        for (const bool load : {false, true}) {
            const DisplaySettings before = w->display();
            const std::string path = "state_" + std::to_string(slot) + ".ss";
            pump();
            // No line of its own, as the menu item: the loop's line follows.
            EXPECT_EQ(pump_output({load ? kShift : kCtrl, kF2 - 2 + slot}), "") << path;
            EXPECT_EQ(w->take_pending_save(), load ? "" : path);
            EXPECT_EQ(w->take_pending_load(), load ? path : "");
            EXPECT_EQ(w->display().show_hud, before.show_hud) << path;
            EXPECT_EQ(w->display().sidebar, before.sidebar) << path;
            EXPECT_EQ(w->display().input_display, before.input_display) << path;
            EXPECT_FALSE(w->take_record_toggle_request()) << path;
            EXPECT_FALSE(w->take_stop_playback_request()) << path;
        }
    }
    // Alt or two modifiers with a function key: nothing at all.
    pump();
    EXPECT_EQ(pump_output({kAlt, kF5}), "");
    pump();
    EXPECT_EQ(pump_output({kCtrl, kShift, kF2}), "");
    EXPECT_EQ(w->requests().save() + w->requests().load(), "");
    EXPECT_FALSE(std::filesystem::exists(config_path()));  // no setting was toggled and saved
}

// Keys of a menu hint such as "Ctrl+F2" or "Backspace".
std::set<int> keys_of_hint(const std::string& hint) {
    std::set<int> keys;
    std::stringstream parts(hint);
    std::string part;
    while (std::getline(parts, part, '+')) {
        if (part == "Ctrl") keys.insert(kCtrl);
        else if (part == "Shift") keys.insert(kShift);
        else if (part == "Alt") keys.insert(kAlt);
        else if (part == "Backspace") keys.insert(kBack);
        else if (part == "Tab") keys.insert(kTab);
        else if (part.size() > 1 && part[0] == 'F') keys.insert(kF2 - 2 + std::stoi(part.substr(1)));
        else if (part.size() == 1) keys.insert(part[0]);
        else ADD_FAILURE() << "unknown key in hint " << hint;
    }
    return keys;
}

// What a command leaves for the loop and the display, as one line.
std::string state_of(Win32Window& w) {
    const LoopRequests& r = w.requests();
    const DisplaySettings& d = w.display();
    std::ostringstream s;
    s << "rom=" << r.rom() << " save=" << r.save() << " load=" << r.load() << " replay=" << r.replay()
      << " undo=" << r.undo() << " record=" << r.record_toggle() << " stop=" << r.stop_playback()
      << " rewind=" << r.rewind() << " hud=" << d.show_hud << " sidebar=" << d.sidebar
      << " input=" << d.input_display << " hd=" << d.hd_text << " cheats=" << d.cheats_enabled
      << " latch=" << w.fast_forward_latch << " running=" << w.running;
    return s.str();
}

void take_all(Win32Window& w) {
    w.take_pending_rom();
    w.take_pending_save();
    w.take_pending_load();
    w.take_pending_replay();
    w.take_undo_request();
    w.take_record_toggle_request();
    w.take_stop_playback_request();
    w.take_rewind_request();
}

// Cancels every dialog that opens, noting its title.
struct DialogCanceller {
    std::string titles;
    guint timer = g_timeout_add(20, tick, this);
    ~DialogCanceller() { g_source_remove(timer); }
    static gboolean tick(gpointer data) {
        GList* tops = gtk_window_list_toplevels();
        for (GList* i = tops; i != nullptr; i = i->next) {
            if (!GTK_IS_DIALOG(i->data) || !gtk_widget_get_visible(GTK_WIDGET(i->data))) continue;
            static_cast<DialogCanceller*>(data)->titles += gtk_window_get_title(GTK_WINDOW(i->data)) + std::string(";");
            gtk_dialog_response(GTK_DIALOG(i->data), GTK_RESPONSE_CANCEL);
        }
        g_list_free(tops);
        return G_SOURCE_CONTINUE;
    }
};

// A walk over the menu as the player sees it: every shortcut hint, pressed, does what its item
// does (a held key is held for the loop instead).
TEST_F(PumpTest, EveryMenuHintIsAKeyThatDoesWhatItsItemDoes) {
    Win32Window menu_window(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(menu_window.running);
    DialogCanceller dialogs;
    int hinted = 0;
    std::vector<kqp::MenuItem> pending = build_main_menu();
    while (!pending.empty()) {
        const kqp::MenuItem item = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), item.items.begin(), item.items.end());
        const size_t tab = item.text.find('\t');
        if (item.id == 0 || tab == std::string::npos) continue;
        ++hinted;
        const std::string hint = item.text.substr(tab + 1);
        const WindowAction* action = find_action(item.id);
        ASSERT_NE(action, nullptr) << item.text;
        take_all(*w);
        take_all(menu_window);
        pump();
        if (action->hotkey != 0) {
            pump(keys_of_hint(hint));
            EXPECT_NE(w->input.hotkeys & action->hotkey, 0) << hint;
            continue;
        }
        const std::string before = state_of(*w);
        dialogs.titles.clear();
        menu_window.on_command(item.id);
        const std::string by_menu = state_of(menu_window) + " " + dialogs.titles;
        dialogs.titles.clear();
        pump(keys_of_hint(hint));
        const std::string by_key = state_of(*w) + " " + dialogs.titles;
        EXPECT_EQ(by_key, by_menu) << hint;
        EXPECT_NE(by_key, before + " ") << hint << " did nothing";
    }
    EXPECT_GE(hinted, 20);
}

TEST_F(PumpTest, MenuCommandRunsInsideThePumpBeforeThePoll) {
    gtk_menu_item_activate(GTK_MENU_ITEM(kqp::menu_item_of(w->handle(), menu_id::kQuickLoad)));
    pump();
    EXPECT_EQ(w->take_pending_load(), "state_0.ss");
    // A menu quick save uses slot 0 whatever digit is held.
    gtk_menu_item_activate(GTK_MENU_ITEM(kqp::menu_item_of(w->handle(), menu_id::kQuickSave)));
    pump({'4'});
    EXPECT_EQ(w->take_pending_save(), "state_0.ss");
}

TEST_F(PumpTest, PictureRectangleFollowsTheLayoutAndFeedsThePointer) {
    w->bindings().mouse_enabled = true;
    const ViewRect expected = compute_sidebar_layout(960, 640, true, 0).picture;
    dev.cursor = {{expected.x + expected.width - 1, expected.y + expected.height - 1}};
    pump();
    EXPECT_EQ(w->presenter().game_rect(), expected);
    ASSERT_EQ(w->input.sample_count, 1u);
    EXPECT_TRUE(w->input.samples[0].inside);
    EXPECT_EQ(w->input.samples[0].x, 239);
    EXPECT_EQ(w->input.samples[0].y, 159);

    // The side panel switched off: the next pump maps through the new picture at once.
    w->set_sidebar(false);
    pump();
    EXPECT_EQ(w->presenter().game_rect(), compute_sidebar_layout(960, 640, false, 0).picture);
    EXPECT_EQ(w->presenter().game_rect(), (ViewRect{0, 0, 960, 640}));
    dev.cursor = {{959, 639}};
    pump();
    EXPECT_EQ(w->input.samples[0].x, 239);
}

// Tells the window it was minimised or restored, as the window manager does.
void set_iconified(Win32Window& w, bool iconified) {
    GtkWidget* top = GTK_WIDGET(kqp::toplevel_of(w.handle()));
    GdkEvent* event = gdk_event_new(GDK_WINDOW_STATE);
    event->window_state.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top)));
    event->window_state.changed_mask = GDK_WINDOW_STATE_ICONIFIED;
    event->window_state.new_window_state = iconified ? GDK_WINDOW_STATE_ICONIFIED : GdkWindowState(0);
    gtk_widget_event(top, event);
    gdk_event_free(event);
}

TEST_F(PumpTest, MinimisedWindowKeepsThePictureAndStillPolls) {
    pump();
    const ViewRect before = w->presenter().game_rect();
    ASSERT_FALSE(before.empty());
    set_iconified(*w, true);
    ASSERT_EQ(w->handle()->client_size().w, 0);
    w->set_sidebar(false);  // would move the picture if the layout were computed
    EXPECT_EQ(pump({'X'}), 0x002);
    EXPECT_EQ(w->presenter().game_rect(), before);
    set_iconified(*w, false);
    pump();
    EXPECT_EQ(w->presenter().game_rect(), (ViewRect{0, 0, 960, 640}));
}

TEST_F(PumpTest, QuitStopsThePumpForGood) {
    pump({'Z'});
    kqp::post_quit();
    dev.keys_down = {'X', kF5};
    GbaKeys keys = 0;
    EXPECT_FALSE(w->pump_events(keys));
    EXPECT_FALSE(w->running);
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(w->input.keys, 0x001);  // the previous pass's input stays
    EXPECT_EQ(w->requests().save(), "");
    EXPECT_FALSE(w->pump_events(keys));
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(w->requests().save(), "");
}

TEST_F(PumpTest, LoadedBindingsDriveThePoll) {
    IniFile ini;
    ini.set_int("Input", "key_a", 'A');
    ini.set_int("Input", "key_select", 8);  // Backspace is the rewind key: Select stays on Shift
    ini.set_int("Input", "controller_index", 4);
    w->load_settings(ini);
    EXPECT_EQ(pump({'A'}), 0x001);
    EXPECT_EQ(pump({'Z'}), 0);
    EXPECT_EQ(pump({16}), 0x004);
    EXPECT_EQ(pump({kBack}), 0);
    EXPECT_TRUE(w->rewind_held);
    dev.pad = kqp::PadState{};
    pump();
    EXPECT_EQ(dev.pad_reads, 0);  // index 4: no gamepad is asked
}

TEST_F(PumpTest, SpeedIndicatorSetsTheTitleOnlyOnAChange) {
    GtkWidget* top = GTK_WIDGET(kqp::toplevel_of(w->handle()));
    int sets = 0;
    auto count = +[](GObject*, GParamSpec*, gpointer n) { ++*static_cast<int*>(n); };
    g_signal_connect(top, "notify::title", G_CALLBACK(count), &sets);
    w->set_speed_indicator(0);  // already 0: nothing
    EXPECT_EQ(sets, 0);
    w->set_speed_indicator(-1);
    EXPECT_EQ(w->handle()->title(), "Tarnvale (Native Recomp)  << TIME TRAVEL");
    w->set_speed_indicator(-1);
    EXPECT_EQ(sets, 1);
    w->set_speed_indicator(0);
    EXPECT_EQ(w->handle()->title(), "Tarnvale (Native Recomp)");
    EXPECT_EQ(sets, 2);
    w->set_speed_indicator(3);
    EXPECT_EQ(w->handle()->title(), "Tarnvale (Native Recomp)  >> FAST FORWARD");
    w->set_speed_indicator(3);  // the mode kept is 3 itself, so the title stays
    EXPECT_EQ(sets, 3);
    g_signal_handlers_disconnect_matched(top, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &sets);
}

}  // namespace

namespace {

// The platform's own key state behind the pump: a tap that comes and goes between two pumps.
// Windows of other tests may take the focus (which releases every key) at any time, so each
// tap is tried a few times.
TEST_F(PumpTest, KeyTappedBetweenTwoPumpsActsOnce) {
    w->input_source() = kq::Win32InputSource(std::make_unique<kq::PlatformInputDevices>());
    kqp::VkCodes f5, x;  // X is the default B key
    f5.vk[f5.count++] = kF5;
    x.vk[x.count++] = 'X';
    for (int round = 0; round < 2; ++round) {
        bool seen = false;
        for (int attempt = 0; attempt < 5 && !seen; ++attempt) {
            kqp::key_pressed(71, f5);
            kqp::key_released(71);
            kqp::key_pressed(53, x);
            kqp::key_released(53);
            GbaKeys keys = 0;
            testing::internal::CaptureStdout();
            ASSERT_TRUE(w->pump_events(keys));
            const std::string out = testing::internal::GetCapturedStdout();
            seen = out == "Quick Save State requested: state_0.ss\n" && keys == 0x002 &&
                   w->take_pending_save() == "state_0.ss";
            keys = 0;
            ASSERT_TRUE(w->pump_events(keys));  // released now, so the next tap is a new press
            EXPECT_EQ(keys, 0) << round;
            EXPECT_EQ(w->take_pending_save(), "") << round;
        }
        EXPECT_TRUE(seen) << round;
    }
}

}  // namespace
