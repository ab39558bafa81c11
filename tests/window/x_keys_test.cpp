// Real key events from the X server (sent with xdotool) reach the pump through the window's
// key handlers. Window tests share one display and a new window takes the focus, so each step
// gives our window the focus again and retries.
#include "window_fixture.h"

#include "core/ini_file.h"
#include "platform/gui.h"

#include <gdk/gdkx.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

using kqwin::WindowTest;

bool have_xdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

unsigned long x_window_of(GtkWidget* toplevel) { return gdk_x11_window_get_xid(gtk_widget_get_window(toplevel)); }

bool xdotool(const std::string& args) { return std::system(("timeout 5 xdotool " + args).c_str()) == 0; }

class XKeysTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (!kqp::gui_available() || !GDK_IS_X11_DISPLAY(gdk_display_get_default()) || !have_xdotool()) {
            GTEST_SKIP() << "needs an X display and xdotool";
        }
        w = std::make_unique<Win32Window>(960, 640, "Tarnvale (Native Recomp)", store());
        ASSERT_TRUE(w->running);
        ASSERT_TRUE(kqwin::wait_client_size(*w, 960, 640));
        xid = x_window_of(GTK_WIDGET(kqp::toplevel_of(w->handle())));
    }
    void TearDown() override {
        w.reset();
        WindowTest::TearDown();
    }

    // Pumps for up to `ms` milliseconds until `done` holds.
    bool pump_until(const std::function<bool()>& done, int ms) {
        const gint64 until = g_get_monotonic_time() + gint64(ms) * 1000;
        do {
            GbaKeys keys = 0;
            last_keys = 0;
            if (!w->pump_events(keys)) return false;
            last_keys = keys;
            if (done()) return true;
            g_usleep(2000);
        } while (g_get_monotonic_time() < until);
        return false;
    }

    // Focuses the window, holds `key` until `done` holds, releases it. Retries when another
    // test's window took the focus in between.
    bool press(const std::string& key, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            xdotool("windowfocus --sync " + std::to_string(xid));
            xdotool("keydown " + key);
            const bool ok = pump_until(done, 2000);
            xdotool("keyup " + key);
            pump_until([] { return false; }, 50);
            if (ok) return true;
        }
        return false;
    }

    std::unique_ptr<Win32Window> w;
    unsigned long xid = 0;
    GbaKeys last_keys = 0;
};

TEST_F(XKeysTest, F5SetsTheQuickSavePathAndF4TogglesThePanelIntoConfig) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(press("F5", [&] { return !w->requests().save().empty(); }));
    EXPECT_EQ(w->take_pending_save(), "state_0.ss");

    ASSERT_TRUE(w->display().sidebar);
    EXPECT_TRUE(press("F4", [&] { return !w->display().sidebar; }));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Quick Save State requested: state_0.ss\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Tactical Sidebar: DISABLED\n"), std::string::npos) << out;
    IniFile ini;
    ASSERT_TRUE(ini.load(config_path()));
    EXPECT_EQ(ini.get("Display", "sidebar", "?"), "0");
}

TEST_F(XKeysTest, BoundKeyPlaysAndFocusLossReleasesIt) {
    // X is the B key while our window has the focus.
    bool released_on_focus_loss = false;
    GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show_all(other);
    pump_until([] { return false; }, 100);
    const unsigned long other_xid = x_window_of(other);
    for (int attempt = 0; attempt < 5 && !released_on_focus_loss; ++attempt) {
        xdotool("windowfocus --sync " + std::to_string(xid));
        xdotool("keydown x");
        if (pump_until([&] { return last_keys == 0x002; }, 2000)) {
            // The key stays down on the keyboard, but another window has the focus now.
            xdotool("windowfocus --sync " + std::to_string(other_xid));
            released_on_focus_loss = pump_until([&] { return last_keys == 0; }, 2000);
        }
        xdotool("keyup x");
        pump_until([] { return false; }, 50);
    }
    EXPECT_TRUE(released_on_focus_loss);
    gtk_widget_destroy(other);
}

}  // namespace
