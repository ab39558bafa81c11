// The two controls menu items open the remapping dialog inside the loop's pass; what the
// dialog does ends up in config.ini and in the keys the next pass reads. The dialog is worked
// from a timer inside its own loop, with clicks and key events given to its widgets directly.
#include "pumped_window.h"

#include "core/gba_keys.h"
#include "core/ini_file.h"
#include "remap_dialog_widgets.h"
#include "shell/input_bindings.h"
#include "shell/main_menu.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using kqwin::button_labelled;
using kqwin::find_remap_dialog;

constexpr int kVkF = 70, kVkZ = 90;

// A key press as the toolkit delivers it to the dialog window.
void press(GtkWindow* dialog, guint keyval) {
    GdkDisplay* display = gdk_display_get_default();
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    if (!gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n) || n == 0) return;
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(dialog))));
    event->key.keyval = keyval;
    event->key.hardware_keycode = guint16(keys[0].keycode);
    event->key.group = guint8(keys[0].group);
    event->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_widget_event(GTK_WIDGET(dialog), event);
    gdk_event_free(event);
    g_free(keys);
}

// One step of the script: acts on the open dialog and says whether it is done.
using Step = std::function<bool(GtkWindow*)>;

Step click(const std::string& label) {
    return [label](GtkWindow* d) {
        GtkWidget* b = button_labelled(d, label);
        if (b != nullptr) gtk_button_clicked(GTK_BUTTON(b));
        return b != nullptr;
    };
}
Step key(guint keyval) {
    return [keyval](GtkWindow* d) {
        press(d, keyval);
        return true;
    };
}
// Waits until a button shows `label`.
Step shows(const std::string& label) {
    return [label](GtkWindow* d) { return button_labelled(d, label) != nullptr; };
}

// Runs the steps from a timer while the dialog's loop turns.
struct Script : kqwin::DialogScript {
    static gboolean tick(gpointer data) {
        static_cast<Script*>(data)->turn();
        return G_SOURCE_CONTINUE;
    }
};

class ControlsMenuTest : public kqwin::PumpedWindowTest {
protected:
    // Chooses the menu item and runs the pass that handles it; the script works the dialog
    // meanwhile. The pass comes back only once the dialog has gone.
    void choose(int item, Script& script) {
        GtkWidget* menu_item = kqp::menu_item_of(w->handle(), item);
        ASSERT_NE(menu_item, nullptr);
        script.deadline = g_get_monotonic_time() + 20 * 1000000;
        const guint timer = g_timeout_add(20, &Script::tick, &script);
        gtk_menu_item_activate(GTK_MENU_ITEM(menu_item));
        pump();
        g_source_remove(timer);
        EXPECT_TRUE(script.seen_open);
        EXPECT_FALSE(script.timed_out);
        EXPECT_EQ(script.next, script.steps.size());
        EXPECT_EQ(find_remap_dialog(), nullptr);
    }

};

TEST_F(ControlsMenuTest, DialogOutcomeReachesConfigAndTheNextPass) {
    const std::string before = "[Rewind]\nenabled = 1\n";
    struct Case {
        const char* name;
        int item;
        std::vector<Step> steps;
        bool saved;
        int key_a;  // bound to A afterwards
    };
    const Case cases[] = {
        {"F then OK from the Settings item", menu_id::kConfigureControls,
         {click("Z"), shows("<Press Key...>"), key(GDK_KEY_f), shows("F"), click("OK / Save")}, true, kVkF},
        {"F then OK from the Help item", menu_id::kControlsInfo,
         {click("Z"), key(GDK_KEY_f), shows("F"), click("OK / Save")}, true, kVkF},
        {"Escape during the capture, then OK", menu_id::kConfigureControls,
         {click("Z"), shows("<Press Key...>"), key(GDK_KEY_Escape), shows("Z"), click("OK / Save")}, true, kVkZ},
        {"F then Cancel", menu_id::kConfigureControls,
         {click("Z"), key(GDK_KEY_f), shows("F"), click("Cancel")}, false, kVkZ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kqtest::write_file(config_path(), before);
        w->bindings() = InputBindings{};
        Script script;
        script.steps = c.steps;
        choose(c.item, script);

        EXPECT_EQ(w->bindings().keys[0].virtual_key, c.key_a);
        if (c.saved) {
            IniFile ini;
            ASSERT_TRUE(ini.load(config_path()));
            EXPECT_EQ(ini.get_int("Input", "key_a", -1), c.key_a);
            EXPECT_EQ(ini.sections().at("Input").size(), 22u);
            EXPECT_EQ(ini.get("Rewind", "enabled", "?"), "1");        // other keys stay
            EXPECT_EQ(ini.get("Display", "sidebar", "?"), "1");       // the window's own keys are saved too
            EXPECT_EQ(ini.get("Display", "aspect_ratio", "?"), "0");
        } else {
            EXPECT_EQ(config_text(), before);
        }
        // The next pass reads the bindings the dialog left.
        EXPECT_EQ(pump({c.key_a}) & gba_key::kA, gba_key::kA);
        const int other = c.key_a == kVkF ? kVkZ : kVkF;
        EXPECT_EQ(pump({other}) & gba_key::kA, 0);
    }
}

TEST_F(ControlsMenuTest, RestoreDefaultsThenOkStoresDefaultsControllerZeroAndMouseOn) {
    kqtest::write_file(config_path(),
                       "[Input]\nkey_a = 70\npad_b = 16384\ncontroller_index = 3\nmouse_enabled = 0\n");
    IniFile loaded;
    ASSERT_TRUE(loaded.load(config_path()));
    w->load_settings(loaded);
    ASSERT_EQ(w->bindings().keys[0].virtual_key, kVkF);

    Script script;
    script.steps = {shows("F"), click("Restore Defaults"), shows("Z"), click("OK / Save")};
    choose(menu_id::kConfigureControls, script);

    IniFile ini;
    ASSERT_TRUE(ini.load(config_path()));
    const InputBindings defaults;
    for (int row = 0; row < gba_key::kCount; ++row) {
        EXPECT_EQ(ini.get_int("Input", kBindingKeyEntries[row], -1), defaults.keys[row].virtual_key) << row;
        EXPECT_EQ(ini.get_int("Input", kBindingPadEntries[row], -1), defaults.keys[row].pad_mask) << row;
    }
    EXPECT_EQ(ini.get("Input", "controller_index", "?"), "0");
    EXPECT_EQ(ini.get("Input", "mouse_enabled", "?"), "1");
    EXPECT_EQ(w->bindings().controller_index, 0);
    EXPECT_TRUE(w->bindings().mouse_enabled);
}

}  // namespace
