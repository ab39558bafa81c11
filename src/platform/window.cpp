#include "platform/window.h"

#include "platform/events.h"
#include "platform/gtk_internal.h"
#include "platform/gui.h"
#include "platform/key_events.h"
#include "platform/surface.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace kqp {

namespace {

constexpr int kNoDisplayError = 1;  // code reported when no window can be made
constexpr guint kFrameWaitLimitMs = 50;

// "&Open...\tCtrl+O" -> label "_Open..." (GTK mnemonic syntax) and hint "Ctrl+O".
void split_menu_text(const std::string& text, std::string& label, std::string& hint) {
    const size_t tab = text.find('\t');
    const std::string body = text.substr(0, tab);
    hint = tab == std::string::npos ? std::string() : text.substr(tab + 1);
    label.clear();
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '&') {
            if (i + 1 < body.size() && body[i + 1] == '&') {
                label += '&';
                ++i;
            } else if (i + 1 < body.size() && body[i + 1] != ' ') {
                label += '_';
            } else {
                label += '&';  // before a blank or at the end it marks nothing: plain text
            }
        } else if (c == '_') {
            label += "__";
        } else {
            label += c;
        }
    }
}

// "Ctrl+F1" -> F1 with the Control modifier; false when the hint names no key.
bool parse_hint(const std::string& hint, guint& key, GdkModifierType& mods) {
    key = 0;
    mods = GdkModifierType(0);
    size_t start = 0;
    while (true) {
        const size_t plus = hint.find('+', start);
        std::string part = hint.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (plus == std::string::npos || plus + 1 == hint.size()) {
            if (plus != std::string::npos) part = "plus";
            if (part == "Backspace") part = "BackSpace";
            if (part.size() == 1) part[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(part[0])));
            key = gdk_keyval_from_name(part.c_str());
            return key != GDK_KEY_VoidSymbol && key != 0;
        }
        if (part == "Ctrl") mods = GdkModifierType(mods | GDK_CONTROL_MASK);
        else if (part == "Shift") mods = GdkModifierType(mods | GDK_SHIFT_MASK);
        else if (part == "Alt") mods = GdkModifierType(mods | GDK_MOD1_MASK);
        else return false;
        start = plus + 1;
    }
}

}  // namespace

struct Window::Impl {
    struct ItemData {
        Impl* impl;
        int id;
        bool check;
    };

    const Window* self = nullptr;
    GtkWidget* toplevel = nullptr;
    GtkWidget* menubar = nullptr;
    GtkWidget* area = nullptr;
    GdkFrameClock* clock = nullptr;
    gulong clock_handler = 0;
    guint64 paints = 0;
    bool iconified = false;
    // The last presented image and where it goes. A picture that is a whole multiple of the
    // image is scaled by the drawing itself; any other size is scaled by whole pixels into
    // `scaled` (again at the first paint after a new image).
    // Each image the display reads has a twin, and the two are written in turn: the one written
    // next was handed to the display a picture earlier, so the display has long finished reading
    // it and writing it waits for nothing. `next_source` is the one picture_image hands out.
    cairo_surface_t* source = nullptr;
    cairo_surface_t* next_source = nullptr;
    bool next_source_written = false;
    Rect picture;
    cairo_surface_t* scaled = nullptr;
    cairo_surface_t* previous_scaled = nullptr;
    bool scaled_stale = false;
    // The side panel's own surface and its rectangle; null for none.
    cairo_surface_t* panel = nullptr;
    Rect panel_at;
    std::map<int, GtkWidget*> items;
    std::map<int, gulong> handlers;
    std::map<int, bool> marks;
    std::vector<std::unique_ptr<ItemData>> item_data;

    ~Impl() {
        // Nothing more goes to a lost display: what is left is freed with the process.
        if (display_lost()) return;
        if (clock != nullptr && clock_handler != 0) g_signal_handler_disconnect(clock, clock_handler);
        // Close an open menu while its window still exists.
        if (menubar != nullptr) gtk_menu_shell_deactivate(GTK_MENU_SHELL(menubar));
        if (toplevel != nullptr) gtk_widget_destroy(toplevel);
        for (cairo_surface_t* image : {scaled, previous_scaled, source, next_source}) {
            if (image != nullptr) cairo_surface_destroy(image);
        }
        if (panel != nullptr) cairo_surface_destroy(panel);
    }

    void show_mark(int id, bool on) {
        auto it = items.find(id);
        if (it == items.end() || !GTK_IS_CHECK_MENU_ITEM(it->second)) return;
        g_signal_handler_block(it->second, handlers[id]);
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(it->second), on ? TRUE : FALSE);
        g_signal_handler_unblock(it->second, handlers[id]);
    }

    static void on_activate(GtkMenuItem*, gpointer data) {
        auto* d = static_cast<ItemData*>(data);
        push_event(Event{Event::Type::Command, d->impl->self, d->id, 0});
        // The toolkit has flipped the mark by itself: put back the one the program set.
        if (d->check) d->impl->show_mark(d->id, d->impl->marks[d->id]);
    }

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
        push_event(Event{Event::Type::Close, static_cast<Impl*>(data)->self, 0, 0});
        return TRUE;  // the window stays until its owner destroys it
    }

    static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
        static_cast<Impl*>(data)->iconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
        return FALSE;
    }

    // A w x h image the display can take without a further copy where it offers one (shared
    // memory on X11); one image pixel per client pixel. Null when none can be made.
    cairo_surface_t* make_image(int w, int h) const {
        GdkWindow* gdk_window = gtk_widget_get_window(area);
        cairo_surface_t* image = gdk_window != nullptr
                                     ? gdk_window_create_similar_image_surface(gdk_window, CAIRO_FORMAT_RGB24, w, h, 1)
                                     : cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS ||
            cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) {
            cairo_surface_destroy(image);
            image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        }
        if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(image);
            return nullptr;
        }
        return image;
    }

    static bool has_size(cairo_surface_t* image, int w, int h) {
        return image != nullptr && cairo_image_surface_get_width(image) == w &&
               cairo_image_surface_get_height(image) == h;
    }

    // Brings `scaled` to the picture's size and content; false when it cannot be made. A new
    // content goes into the twin of the image painted last.
    bool refresh_scaled() {
        const int w = picture.right - picture.left, h = picture.bottom - picture.top;
        if (w <= 0 || h <= 0 || source == nullptr) return false;
        if (scaled_stale || !has_size(scaled, w, h)) {
            std::swap(scaled, previous_scaled);
            if (!has_size(scaled, w, h)) {
                if (scaled != nullptr) cairo_surface_destroy(scaled);
                scaled = make_image(w, h);
                if (scaled == nullptr) {
                    scaled_stale = true;
                    return false;
                }
            }
            cairo_surface_flush(scaled);  // the display read it a picture ago: no wait
            auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(scaled));
            const int stride = cairo_image_surface_get_stride(scaled) / 4;
            cairo_surface_flush(source);
            const auto* in = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(source));
            stretch_nearest(pixels, stride, w, h, {0, 0, w, h}, in, cairo_image_surface_get_width(source),
                            cairo_image_surface_get_height(source));
            cairo_surface_mark_dirty(scaled);
            scaled_stale = false;
        }
        return true;
    }

    // The panel's rectangle cut to the panel's own size; empty without a panel.
    Rect panel_rect() const {
        if (panel == nullptr) return {};
        const int w = std::min(panel_at.right - panel_at.left, cairo_image_surface_get_width(panel));
        const int h = std::min(panel_at.bottom - panel_at.top, cairo_image_surface_get_height(panel));
        if (w <= 0 || h <= 0) return {};
        return {panel_at.left, panel_at.top, panel_at.left + w, panel_at.top + h};
    }

    // Black in the bars around the picture and the panel, the picture pixel for pixel inside
    // its rectangle, the panel's pixels inside its own.
    static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
        if (display_lost()) return TRUE;
        auto* impl = static_cast<Impl*>(data);
        const Rect& r = impl->picture;
        const int pw = r.right - r.left, ph = r.bottom - r.top;
        const int sw = impl->source != nullptr ? cairo_image_surface_get_width(impl->source) : 0;
        const int sh = impl->source != nullptr ? cairo_image_surface_get_height(impl->source) : 0;
        // Whole factors: every picture pixel's centre lies strictly inside one image pixel, so a
        // nearest-filtered scale picks the same pixels as the stretch.
        const bool whole = sw > 0 && sh > 0 && pw > 0 && ph > 0 && pw % sw == 0 && ph % sh == 0;
        const bool picture = whole || impl->refresh_scaled();
        const Rect p = impl->panel_rect();
        const bool panel = p.right > p.left;
        // Even-odd: only what lies outside both rectangles is painted black (where they might
        // overlap, the black is painted over again below).
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
        if (picture) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (panel) cairo_rectangle(cr, p.left, p.top, p.right - p.left, p.bottom - p.top);
        cairo_fill(cr);
        if (whole) {
            cairo_set_source_surface(cr, impl->source, 0, 0);
            cairo_matrix_t m;
            cairo_matrix_init_scale(&m, double(sw) / pw, double(sh) / ph);
            cairo_matrix_translate(&m, -r.left, -r.top);
            cairo_pattern_set_matrix(cairo_get_source(cr), &m);
        } else if (picture) {
            cairo_set_source_surface(cr, impl->scaled, r.left, r.top);
        }
        if (picture) {
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_fill(cr);
        }
        if (panel) {
            cairo_set_source_surface(cr, impl->panel, p.left, p.top);
            cairo_rectangle(cr, p.left, p.top, p.right - p.left, p.bottom - p.top);
            cairo_fill(cr);
        }
        if (picture) impl->ask_paint_receipt();
        return TRUE;
    }

    // Writing an image the display was given waits until we have heard back from the display
    // for a request made after the paint that read it. Without the round trips of other work,
    // nothing would come back before the image's turn; this change of an empty property makes
    // the display send an event once it has got past the paint, which the pump reads with the
    // rest, so the image is known to be free when it is written again.
    void ask_paint_receipt() const {
        GdkWindow* gdk_window = gtk_widget_get_window(area);
        if (gdk_window == nullptr) return;
        static const GdkAtom receipt = gdk_atom_intern_static_string("_KESTRUNE_PAINTED");
        gdk_property_change(gdk_window, receipt, receipt, 8, GDK_PROP_MODE_REPLACE, nullptr, 0);
    }

    // Keys are recorded and then kept from the toolkit, which would move the focus with Tab,
    // the arrows, Space and Enter. Alt chords and F10 still reach the menu bar.
    static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer) {
        record_key_event(event);
        const bool for_menu = (event->state & GDK_MOD1_MASK) != 0 || event->keyval == GDK_KEY_F10 ||
                              event->keyval == GDK_KEY_Alt_L || event->keyval == GDK_KEY_Alt_R;
        return for_menu ? FALSE : TRUE;
    }

    static gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer) {
        record_focus_out();
        return FALSE;
    }

    // A menu, a dialog or any other grab takes the input away from the window: a key or button
    // released meanwhile never reaches us, so all of them count as released whenever the
    // input is taken or given back.
    static void on_grab_notify(GtkWidget*, gboolean, gpointer) { record_focus_out(); }
    static gboolean on_grab_broken(GtkWidget*, GdkEvent*, gpointer) {
        record_focus_out();
        return FALSE;
    }
    static void on_menu_shown_or_closed(GtkWidget*, gpointer) { record_focus_out(); }

    static gboolean on_button(GtkWidget*, GdkEventButton* event, gpointer) {
        record_button_event(event);
        return FALSE;
    }

    static void on_after_paint(GdkFrameClock*, gpointer data) { ++static_cast<Impl*>(data)->paints; }

    GtkWidget* build_menu(const std::vector<MenuItem>& entries, bool bar) {
        GtkWidget* shell = bar ? gtk_menu_bar_new() : gtk_menu_new();
        if (bar) {
            g_signal_connect(shell, "deactivate", G_CALLBACK(on_menu_shown_or_closed), nullptr);
        } else {
            g_signal_connect(shell, "show", G_CALLBACK(on_menu_shown_or_closed), nullptr);
            g_signal_connect(shell, "hide", G_CALLBACK(on_menu_shown_or_closed), nullptr);
        }
        for (const MenuItem& entry : entries) {
            GtkWidget* widget = nullptr;
            if (entry.kind == MenuItem::Kind::Separator) {
                widget = gtk_separator_menu_item_new();
            } else {
                std::string label, hint;
                split_menu_text(entry.text, label, hint);
                widget = entry.kind == MenuItem::Kind::Check ? gtk_check_menu_item_new_with_mnemonic(label.c_str())
                                                              : gtk_menu_item_new_with_mnemonic(label.c_str());
                guint key = 0;
                GdkModifierType mods{};
                if (!hint.empty() && parse_hint(hint, key, mods)) {
                    // Shown next to the text only: no accelerator group exists.
                    GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
                    if (GTK_IS_ACCEL_LABEL(child)) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(child), key, mods);
                }
                if (entry.kind == MenuItem::Kind::Popup) {
                    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), build_menu(entry.items, false));
                } else {
                    const bool check = entry.kind == MenuItem::Kind::Check;
                    item_data.push_back(std::make_unique<ItemData>(ItemData{this, entry.id, check}));
                    items[entry.id] = widget;
                    handlers[entry.id] =
                        g_signal_connect(widget, "activate", G_CALLBACK(on_activate), item_data.back().get());
                    if (check) marks[entry.id] = false;
                }
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(shell), widget);
        }
        return shell;
    }

    int menubar_height() const {
        const int allocated = gtk_widget_get_allocated_height(menubar);
        if (gtk_widget_get_realized(menubar) && allocated > 1) return allocated;
        int minimum = 0, natural = 0;
        gtk_widget_get_preferred_height(menubar, &minimum, &natural);
        return natural;
    }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->self = this; }

Window::~Window() { drop_events_from(this); }

std::unique_ptr<Window> Window::create(int client_w, int client_h, const std::string& title,
                                       const std::vector<MenuItem>& menu_bar, int* error_code) {
    if (error_code != nullptr) *error_code = 0;
    if (!gui_available() || client_w <= 0 || client_h <= 0) {
        if (error_code != nullptr) *error_code = kNoDisplayError;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    Impl* p = impl.get();
    p->toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(p->toplevel), display_text(title).c_str());
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    p->menubar = p->build_menu(menu_bar, true);
    p->area = gtk_drawing_area_new();
    gtk_widget_set_can_focus(p->area, TRUE);
    gtk_box_pack_start(GTK_BOX(box), p->menubar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), p->area, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(p->toplevel), box);

    g_signal_connect(p->toplevel, "delete-event", G_CALLBACK(Impl::on_delete), p);
    g_signal_connect(p->toplevel, "window-state-event", G_CALLBACK(Impl::on_state), p);
    g_signal_connect(p->area, "draw", G_CALLBACK(Impl::on_draw), p);
    gtk_widget_add_events(p->toplevel, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
    gtk_widget_add_events(p->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_PROPERTY_CHANGE_MASK);
    g_signal_connect(p->toplevel, "key-press-event", G_CALLBACK(Impl::on_key), p);
    g_signal_connect(p->toplevel, "key-release-event", G_CALLBACK(Impl::on_key), p);
    g_signal_connect(p->toplevel, "focus-out-event", G_CALLBACK(Impl::on_focus_out), p);
    g_signal_connect(p->toplevel, "grab-notify", G_CALLBACK(Impl::on_grab_notify), p);
    g_signal_connect(p->toplevel, "grab-broken-event", G_CALLBACK(Impl::on_grab_broken), p);
    g_signal_connect(p->area, "grab-broken-event", G_CALLBACK(Impl::on_grab_broken), p);
    g_signal_connect(p->area, "button-press-event", G_CALLBACK(Impl::on_button), p);
    g_signal_connect(p->area, "button-release-event", G_CALLBACK(Impl::on_button), p);

    gtk_widget_show_all(box);  // the menu bar measures its height once its items are shown
    // The client area is its own X window, painted straight onto the screen: no window-sized
    // paint buffer is filled and copied each frame. Every pixel is painted once per paint.
    gtk_widget_realize(p->area);
    if (GdkWindow* area_window = gtk_widget_get_window(p->area)) gdk_window_ensure_native(area_window);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_set_double_buffered(p->area, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_window_set_default_size(GTK_WINDOW(p->toplevel), client_w, client_h + p->menubar_height());
    gtk_widget_show_all(p->toplevel);
    gtk_window_present(GTK_WINDOW(p->toplevel));
    gtk_widget_grab_focus(p->area);

    p->clock = gtk_widget_get_frame_clock(p->area);
    if (p->clock != nullptr) {
        p->clock_handler = g_signal_connect(p->clock, "after-paint", G_CALLBACK(Impl::on_after_paint), p);
    }

    std::unique_ptr<Window> window(new Window(std::move(impl)));
    // Settle the first size and mapping, as a window that exists when its creator returns.
    const gint64 until = g_get_monotonic_time() + 1000000;
    while (g_get_monotonic_time() < until) {
        drain_toolkit();
        const Size s = window->client_size();
        if (gtk_widget_get_mapped(p->area) && s.w == client_w && s.h == client_h) break;
        g_usleep(1000);
    }
    return window;
}

void Window::set_title(const std::string& title) {
    gtk_window_set_title(GTK_WINDOW(impl_->toplevel), display_text(title).c_str());
}

std::string Window::title() const {
    const char* t = gtk_window_get_title(GTK_WINDOW(impl_->toplevel));
    return t != nullptr ? t : "";
}

Size Window::client_size() const {
    if (impl_->iconified) return {};
    return {gtk_widget_get_allocated_width(impl_->area), gtk_widget_get_allocated_height(impl_->area)};
}

void Window::set_client_size(int w, int h) {
    if (w <= 0 || h <= 0) return;
    gtk_window_resize(GTK_WINDOW(impl_->toplevel), w, h + impl_->menubar_height());
}

bool Window::has_menu() const { return impl_->menubar != nullptr; }

void Window::set_checked(int id, bool on) {
    auto it = impl_->marks.find(id);
    if (it == impl_->marks.end()) return;
    it->second = on;
    impl_->show_mark(id, on);
}

bool Window::is_checked(int id) const {
    auto it = impl_->items.find(id);
    if (it == impl_->items.end() || !GTK_IS_CHECK_MENU_ITEM(it->second)) return false;
    return gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(it->second)) != FALSE;
}

void Window::invalidate() {
    if (!display_lost()) gtk_widget_queue_draw(impl_->area);
}

void Window::present_picture(const uint32_t* pixels, int sw, int sh, const Rect& picture) {
    if (pixels == nullptr) return;
    uint32_t* image = picture_image(sw, sh);
    if (image == nullptr) return;
    std::memcpy(image, pixels, size_t(sw) * size_t(sh) * 4);
    show_picture(picture);
}

uint32_t* Window::picture_image(int sw, int sh) {
    if (sw <= 0 || sh <= 0 || display_lost()) return nullptr;
    Impl& p = *impl_;
    cairo_surface_t*& image = p.next_source;
    p.next_source_written = false;
    if (!Impl::has_size(image, sw, sh)) {
        if (image != nullptr) cairo_surface_destroy(image);
        image = p.make_image(sw, sh);
        // Rows must follow each other without padding.
        if (image != nullptr && cairo_image_surface_get_stride(image) != sw * 4) {
            cairo_surface_destroy(image);
            image = nullptr;
        }
        if (image == nullptr) return nullptr;
    }
    cairo_surface_flush(image);  // the display read it a picture ago: no wait
    p.next_source_written = true;
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image));
}

void Window::show_picture(const Rect& picture) {
    Impl& p = *impl_;
    if (display_lost()) return;
    if (p.next_source_written) {
        std::swap(p.source, p.next_source);
        p.next_source_written = false;
    }
    if (p.source == nullptr) return;
    cairo_surface_mark_dirty(p.source);
    p.picture = picture;
    p.scaled_stale = true;
    gtk_widget_queue_draw(p.area);
}

void Window::show_panel(const Surface* panel, const Rect& at) {
    Impl& p = *impl_;
    cairo_surface_t* next = panel != nullptr ? cairo_surface_reference(panel->cairo_surface()) : nullptr;
    if (p.panel != nullptr) cairo_surface_destroy(p.panel);
    p.panel = next;
    p.panel_at = at;
}

bool Window::compositor_flush() {
    Impl& p = *impl_;
    if (p.clock == nullptr || display_lost() || !gtk_widget_get_mapped(p.area)) return false;
    const guint64 start = p.paints;
    gdk_frame_clock_request_phase(p.clock, GDK_FRAME_CLOCK_PHASE_PAINT);
    bool timed_out = false;
    const guint timer = g_timeout_add(
        kFrameWaitLimitMs,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timed_out);
    while (p.paints == start && !timed_out && !display_lost()) g_main_context_iteration(nullptr, TRUE);
    if (!timed_out) g_source_remove(timer);
    return p.paints != start;
}

double Window::refresh_rate_hz() const {
    if (display_lost()) return 0;
    GdkWindow* gdk_window = gtk_widget_get_window(impl_->toplevel);
    if (gdk_window == nullptr) return 0;
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(impl_->toplevel), gdk_window);
    if (monitor == nullptr) return 0;
    const double hz = std::round(gdk_monitor_get_refresh_rate(monitor) / 1000.0);
    return hz >= 2 ? hz : 0;
}

bool Window::cursor_client_pos(int& x, int& y) const {
    if (display_lost()) return false;
    GdkWindow* gdk_window = gtk_widget_get_window(impl_->area);
    if (gdk_window == nullptr) return false;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(impl_->area));
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return false;
    GdkModifierType mask{};
    gdk_window_get_device_position(gdk_window, pointer, &x, &y, &mask);
    return true;
}

bool Window::input_taken() const {
    GtkWindowGroup* group = gtk_window_get_group(GTK_WINDOW(impl_->toplevel));
    if (gtk_window_group_get_current_grab(group) != nullptr) return true;
    GdkDisplay* display = gtk_widget_get_display(impl_->toplevel);
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    return pointer != nullptr && gdk_display_device_is_grabbed(display, pointer);
}

struct WindowAccess {
    static const Window::Impl* impl(const Window* w) { return w != nullptr ? w->impl_.get() : nullptr; }
};

GtkWindow* toplevel_of(const Window* window) {
    const auto* p = WindowAccess::impl(window);
    return p != nullptr ? GTK_WINDOW(p->toplevel) : nullptr;
}

GtkWidget* client_area_of(const Window* window) {
    const auto* p = WindowAccess::impl(window);
    return p != nullptr ? p->area : nullptr;
}

GtkWidget* menu_item_of(const Window* window, int id) {
    const auto* p = WindowAccess::impl(window);
    if (p == nullptr) return nullptr;
    auto it = p->items.find(id);
    return it != p->items.end() ? it->second : nullptr;
}

}  // namespace kqp
