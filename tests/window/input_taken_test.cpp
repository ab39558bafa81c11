// Whatever takes the input from the window (a menu, a dialog's grab, a broken grab) leaves no key
// or button held: their releases would go elsewhere and never reach the game.
#include "window_fixture.h"

#include <gdk/gdkkeysyms.h>

#include <functional>

#include "platform/key_state.h"
#include "platform/vk.h"
#include "shell/main_menu.h"

namespace {

using kqwin::WindowTest;

constexpr unsigned kTabKeycode = 23;

// Each test gets its own 960x640 window, and the held-key state is cleared before it and again
// after, so a key left down here cannot carry into another test.
class InputTakenTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        w = std::make_unique<Win32Window>(960, 640, "Tarnvale (Native Recomp)", store());
        ASSERT_TRUE(w->running);
        kqp::release_all_keys();
    }
    void TearDown() override {
        kqp::release_all_keys();
        w.reset();
    }

    // Runs one pass of the window's event pump and reports whether it left fast forward held; with
    // Tab recorded as down, the tests below expect true.
    bool fast_forward_after_pump() {
        GbaKeys keys = 0;
        EXPECT_TRUE(w->pump_events(keys));
        return w->fast_forward_held;
    }

    // Climbs from the Open item to its menu, then to that menu's attach widget (file_item below),
    // then to that item's parent.
    GtkWidget* menubar() {
        GtkWidget* open_item = kqp::menu_item_of(w->handle(), menu_id::kOpenRom);
        GtkWidget* file_item = gtk_menu_get_attach_widget(GTK_MENU(gtk_widget_get_parent(open_item)));
        return gtk_widget_get_parent(file_item);
    }
    GtkWidget* file_item() {
        GtkWidget* open_item = kqp::menu_item_of(w->handle(), menu_id::kOpenRom);
        return gtk_menu_get_attach_widget(GTK_MENU(gtk_widget_get_parent(open_item)));
    }

    std::unique_ptr<Win32Window> w;
};

TEST_F(InputTakenTest, EveryKeyAndButtonCountsAsReleased) {
    GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_realize(other);
    struct Case {
        const char* what;
        std::function<void()> take;
    };
    // The cases run in order on the same window: the closing case shuts the menu the opening case
    // opened, and the give-back case removes the grab added before it.
    const Case cases[] = {
        {"a menu opens", [&] { gtk_menu_shell_select_item(GTK_MENU_SHELL(menubar()), file_item()); }},
        {"a menu closes", [&] { gtk_menu_shell_deactivate(GTK_MENU_SHELL(menubar())); }},
        {"a grab is taken", [&] { gtk_grab_add(other); }},
        {"the grab is given back", [&] { gtk_grab_remove(other); }},
        {"the window's grab breaks",
         [&] {
             GtkWidget* top = GTK_WIDGET(kqp::toplevel_of(w->handle()));
             GdkEvent* event = gdk_event_new(GDK_GRAB_BROKEN);
             event->grab_broken.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top)));
             event->grab_broken.keyboard = TRUE;
             event->grab_broken.grab_window = gtk_widget_get_window(top);
             gtk_widget_event(top, event);
             event->grab_broken.grab_window = nullptr;  // not owned by the event
             gdk_event_free(event);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tab and the left button are down, as the window's handlers record them.
        kqp::key_pressed(kTabKeycode, kqp::vk_codes_for_keyval(GDK_KEY_Tab));
        kqp::pointer_button_changed(1, true);
        // Checks that Tab is seen as held before the take, so a false afterwards can only come
        // from the take.
        ASSERT_TRUE(fast_forward_after_pump());
        ASSERT_TRUE(kqp::key_down(kqp::vk::kLButton));
        c.take();
        // Delivers the events the take queued before anything is checked.
        kqwin::drain(*w);
        EXPECT_FALSE(kqp::key_down(kqp::vk::kTab));
        EXPECT_FALSE(kqp::key_down(kqp::vk::kLButton));
        EXPECT_FALSE(fast_forward_after_pump());
    }
    // Leaves no menu open when the test ends.
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menubar()));
    gtk_widget_destroy(other);
}

}  // namespace
