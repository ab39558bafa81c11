#pragma once
// Shared helpers for tests that open the main window (run under Xvfb).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/gtk_internal.h"
#include "shell/main_menu.h"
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
    GtkWidget* item = kqp::menu_item_of(w.handle(), id);
    ASSERT_NE(item, nullptr) << "no menu item " << id;
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    drain(w);
}

// The ids of every menu item that shows a check mark, in ascending order.
inline std::vector<int> checked_ids(Win32Window& w) {
    std::vector<int> ids;
    std::vector<kqp::MenuItem> pending = build_main_menu();
    while (!pending.empty()) {
        const kqp::MenuItem item = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), item.items.begin(), item.items.end());
        if (item.id != 0 && w.handle()->is_checked(item.id)) ids.push_back(item.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

inline bool wait_client_size(Win32Window& w, int width, int height) {
    const gint64 until = g_get_monotonic_time() + 3000000;
    while (g_get_monotonic_time() < until) {
        drain(w);
        const kqp::Size s = w.handle()->client_size();
        if (s.w == width && s.h == height) return true;
        g_usleep(5000);
    }
    return false;
}

// Lets the last presented picture reach the display.
inline void settle(Win32Window& w) {
    for (int i = 0; i < 5 && !w.handle()->compositor_flush(); ++i) {
    }
    drain(w);
    gdk_display_sync(gdk_display_get_default());
}

// The client area as the window paints it, 0x00RRGGBB per pixel. Rendered through the
// window's own paint handler rather than read from the screen: tests run in parallel on one
// display, where windows overlap.
class Screenshot {
public:
    explicit Screenshot(Win32Window& w) {
        GtkWidget* area = kqp::client_area_of(w.handle());
        const int width = gtk_widget_get_allocated_width(area), height = gtk_widget_get_allocated_height(area);
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface_);
        gtk_widget_draw(area, cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
    }
    ~Screenshot() { cairo_surface_destroy(surface_); }
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;
    bool valid() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    uint32_t at(int x, int y) const {
        const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFFu;
    }

private:
    cairo_surface_t* surface_ = nullptr;
};

// Each test has its own folder, where the window writes config.ini.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // File choosers keep their own settings; keep them in memory, away from the desktop's.
        setenv("GSETTINGS_BACKEND", "memory", 0);
    }
    std::string config_path() const { return dir_.file("config.ini"); }
    SettingsStore store() const { return SettingsStore(config_path()); }
    std::string config_text() const { return kqtest::read_file(config_path()); }

    kqtest::TempDir dir_;
};

}  // namespace kqwin
