#pragma once
// Shared helpers for tests that open the main window (run under Xvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/events.h"
#include "platform/gtk_internal.h"
#include "shell/win32_window.h"
#include "test_support.h"

namespace kqwin {

// Runs every queued event through the window, as the event pump will; false once Quit came.
inline bool drain(Win32Window& w) {
    kqp::Event e;
    while (kqp::next_event(e)) {
        if (e.type == kqp::Event::Type::Quit) return false;
        w.dispatch_event(e);
    }
    return true;
}

// Activates a menu item the way a click does, then handles the queued command.
inline void click(Win32Window& w, int id) {
    GtkWidget* item = kqp::menu_item_of(w.window_handle.get(), id);
    ASSERT_NE(item, nullptr) << "no menu item " << id;
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    drain(w);
}

inline bool wait_client_size(Win32Window& w, int width, int height) {
    const gint64 until = g_get_monotonic_time() + 3000000;
    while (g_get_monotonic_time() < until) {
        drain(w);
        const kqp::Size s = w.window_handle->client_size();
        if (s.w == width && s.h == height) return true;
        g_usleep(5000);
    }
    return false;
}

// Lets the last presented picture reach the display.
inline void settle(Win32Window& w) {
    for (int i = 0; i < 5 && !w.window_handle->compositor_flush(); ++i) {
    }
    drain(w);
    gdk_display_sync(gdk_display_get_default());
}

// The client area as the X server shows it, 0x00RRGGBB per pixel.
class Screenshot {
public:
    explicit Screenshot(Win32Window& w) {
        GtkWidget* area = kqp::client_area_of(w.window_handle.get());
        GdkWindow* gw = gtk_widget_get_window(area);
        pixbuf_ = gdk_pixbuf_get_from_window(gw, 0, 0, gdk_window_get_width(gw), gdk_window_get_height(gw));
    }
    ~Screenshot() {
        if (pixbuf_ != nullptr) g_object_unref(pixbuf_);
    }
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;
    bool valid() const { return pixbuf_ != nullptr; }
    uint32_t at(int x, int y) const {
        const guchar* p = gdk_pixbuf_get_pixels(pixbuf_) + y * gdk_pixbuf_get_rowstride(pixbuf_) +
                          x * gdk_pixbuf_get_n_channels(pixbuf_);
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }

private:
    GdkPixbuf* pixbuf_ = nullptr;
};

// Each test works in its own folder, where the window writes config.ini.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // File choosers keep their own settings; keep them in memory, away from the desktop's.
        setenv("GSETTINGS_BACKEND", "memory", 0);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }
    std::string config_text() const { return kqtest::read_file(dir_.file("config.ini")); }

    kqtest::TempDir dir_;
    std::filesystem::path previous_;
};

}  // namespace kqwin
