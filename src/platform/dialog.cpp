/*
 * Implements kqp::Dialog on GTK: a modal, non-resizable top-level window around a GtkFixed. add
 * places labels, buttons, check boxes and drop-down lists at given positions and returns each
 * control's index in controls as its handle. Signal handlers never call program code; they only
 * push Command, Close and KeyDown events carrying the Dialog's address as source, which next_event
 * returns later. The destroy signal clears toplevel, and every control lookup goes through
 * control(), so after the window is gone handles resolve to null and calls do nothing.
 */
#include "platform/dialog.h"

#include "platform/events.h"
#include "platform/gtk_internal.h"
#include "platform/gui.h"
#include "platform/key_events.h"
#include "platform/window.h"

#include <vector>

namespace kqp {

// controls is indexed by handle; self points back at the owning Dialog so events can name it as
// their source.
struct Dialog::Impl {
    Dialog* self = nullptr;
    GtkWidget* toplevel = nullptr;
    GtkWidget* fixed = nullptr;
    std::vector<GtkWidget*> controls;
    bool capturing = false;

    // The payload of one button's clicked signal. Each is held by unique_ptr in clicks, so its
    // address stays fixed as the vector grows.
    struct Clicked {
        Impl* impl;
        int id;
    };
    std::vector<std::unique_ptr<Clicked>> clicks;

    // Null for a negative or out-of-range handle, and for any handle once the window is gone.
    GtkWidget* control(int ctl) const {
        if (toplevel == nullptr || ctl < 0 || ctl >= static_cast<int>(controls.size())) return nullptr;
        return controls[static_cast<size_t>(ctl)];
    }

    static void on_clicked(GtkButton*, gpointer data) {
        auto* c = static_cast<Clicked*>(data);
        push_event(Event{Event::Type::Command, c->impl->self, c->id, 0});
    }

    // Returning TRUE stops GTK's default handling, which would destroy the window, so a close
    // request only becomes an event.
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
        push_event(Event{Event::Type::Close, static_cast<Impl*>(data)->self, 0, 0});
        return TRUE;  // the program decides whether the window goes
    }

    // Only the first virtual-key code of the event is queued. While capturing, returning TRUE
    // keeps the focused control from also acting on the key.
    static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        const VkCodes codes = vk_codes_for_key_event(event);
        if (codes.count > 0) push_event(Event{Event::Type::KeyDown, impl->self, 0, codes.vk[0]});
        return impl->capturing ? TRUE : FALSE;
    }

    // Runs however the window dies, so toplevel is null whenever the widget no longer exists.
    static void on_destroy(GtkWidget*, gpointer data) { static_cast<Impl*>(data)->toplevel = nullptr; }
};

// create builds Impl before the Dialog exists, so the back pointer used by every handler is set
// here.
Dialog::Dialog(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->self = this; }

// The window is destroyed first, then any still-queued events naming this dialog are removed, so
// none outlives it.
Dialog::~Dialog() {
    destroy();
    drop_events_from(this);
}

std::unique_ptr<Dialog> Dialog::create(Window& owner, const std::string& title, int client_w, int client_h) {
    // A non-positive client size is refused just like a missing display.
    if (!gui_available() || client_w <= 0 || client_h <= 0) return nullptr;
    auto impl = std::make_unique<Impl>();
    Impl* p = impl.get();
    p->toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(p->toplevel);
    gtk_window_set_title(window, display_text(title).c_str());
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_resizable(window, FALSE);
    if (GtkWindow* parent = toplevel_of(&owner)) gtk_window_set_transient_for(window, parent);
    gtk_window_set_modal(window, TRUE);
    // Controls take the sizes they are given, as plain child windows do: no theme minimums.
    static const bool styled = [] {
        // The lambda runs once per process and installs one provider for the whole default screen.
        // The kq-fixed-dialog class added below limits these rules to dialog windows.
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css,
                                        "window.kq-fixed-dialog button { min-height: 0; padding-top: 0; padding-bottom: 0; }"
                                        "window.kq-fixed-dialog checkbutton { min-height: 0; padding-top: 0; padding-bottom: 0; }"
                                        "window.kq-fixed-dialog combobox button { min-height: 0; }"
                                        "window.kq-fixed-dialog * { font-size: 9pt; }",
                                        -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        // The screen holds its own reference to the provider, so the local one can be dropped.
        g_object_unref(css);
        return true;
    }();
    (void)styled;
    gtk_style_context_add_class(gtk_widget_get_style_context(p->toplevel), "kq-fixed-dialog");
    p->fixed = gtk_fixed_new();
    // The client area comes from the size request on the fixed container, which the non-resizable
    // window wraps.
    gtk_widget_set_size_request(p->fixed, client_w, client_h);
    gtk_container_add(GTK_CONTAINER(p->toplevel), p->fixed);

    gtk_widget_add_events(p->toplevel, GDK_KEY_PRESS_MASK);
    // Each handler receives the Impl, which lives until after ~Dialog has destroyed the window.
    g_signal_connect(p->toplevel, "delete-event", G_CALLBACK(Impl::on_delete), p);
    g_signal_connect(p->toplevel, "key-press-event", G_CALLBACK(Impl::on_key), p);
    g_signal_connect(p->toplevel, "destroy", G_CALLBACK(Impl::on_destroy), p);
    gtk_widget_show_all(p->toplevel);
    gtk_window_present(window);
    // The constructor is private, so make_unique cannot be used here.
    return std::unique_ptr<Dialog>(new Dialog(std::move(impl)));
}

int Dialog::add(Control kind, const std::string& text, int x, int y, int w, int h, int command_id) {
    // -1 once the window is gone; no control is made.
    if (impl_->toplevel == nullptr) return -1;
    const std::string shown = display_text(text);
    GtkWidget* widget = nullptr;
    switch (kind) {
    case Control::Label:
    case Control::LabelCentered:
        widget = gtk_label_new(shown.c_str());
        // Label is left-aligned and LabelCentered centred; both sit at the top of their box.
        gtk_label_set_xalign(GTK_LABEL(widget), kind == Control::Label ? 0.0f : 0.5f);
        gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
        gtk_label_set_ellipsize(GTK_LABEL(widget), PANGO_ELLIPSIZE_END);  // clipped to its width
        break;
    case Control::PushButton:
    case Control::DefaultButton:
        widget = gtk_button_new_with_label(shown.c_str());
        gtk_label_set_ellipsize(GTK_LABEL(gtk_bin_get_child(GTK_BIN(widget))), PANGO_ELLIPSIZE_END);
        // A default button only gets the suggested-action style; nothing makes it react to Enter.
        if (kind == Control::DefaultButton)
            gtk_style_context_add_class(gtk_widget_get_style_context(widget), GTK_STYLE_CLASS_SUGGESTED_ACTION);
        break;
    case Control::CheckBox:
        widget = gtk_check_button_new_with_label(shown.c_str());
        gtk_label_set_ellipsize(GTK_LABEL(gtk_bin_get_child(GTK_BIN(widget))), PANGO_ELLIPSIZE_END);
        break;
    case Control::DropList:
        widget = gtk_combo_box_text_new();
        if (GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(widget))) {
            for (GList* c = cells; c != nullptr; c = c->next) g_object_set(c->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
            g_list_free(cells);
        }
        // -1 lets the combo box take its natural height while keeping the given width.
        h = -1;  // the given height includes the drop-down list
        break;
    }
    // Check buttons are GtkButtons too, so this test excludes them: only push buttons lose focus
    // and get click handlers.
    if (GTK_IS_BUTTON(widget) && !GTK_IS_CHECK_BUTTON(widget)) {
        gtk_widget_set_can_focus(widget, FALSE);
        if (command_id != 0) {
            // The payload is stored before the signal is connected, so the pointer given to GTK is
            // already owned.
            impl_->clicks.push_back(std::make_unique<Impl::Clicked>(Impl::Clicked{impl_.get(), command_id}));
            g_signal_connect(widget, "clicked", G_CALLBACK(Impl::on_clicked), impl_->clicks.back().get());
        }
    }
    gtk_widget_set_size_request(widget, w, h);
    gtk_fixed_put(GTK_FIXED(impl_->fixed), widget, x, y);
    gtk_widget_show(widget);
    impl_->controls.push_back(widget);
    // Handles are 0, 1, 2 and so on, in the order controls are added.
    return static_cast<int>(impl_->controls.size()) - 1;
}

void Dialog::set_text(int ctl, const std::string& text) {
    GtkWidget* w = impl_->control(ctl);
    if (w == nullptr) return;
    const std::string shown = display_text(text);
    // The button branch covers both push buttons and check boxes; other controls keep their text.
    if (GTK_IS_LABEL(w)) gtk_label_set_text(GTK_LABEL(w), shown.c_str());
    else if (GTK_IS_BUTTON(w)) gtk_button_set_label(GTK_BUTTON(w), shown.c_str());
}

std::string Dialog::text(int ctl) const {
    GtkWidget* w = impl_->control(ctl);
    const char* t = nullptr;
    if (w != nullptr && GTK_IS_LABEL(w)) t = gtk_label_get_text(GTK_LABEL(w));
    else if (w != nullptr && GTK_IS_BUTTON(w)) t = gtk_button_get_label(GTK_BUTTON(w));
    // A null text from GTK, or an unknown or missing control, gives an empty string.
    return t != nullptr ? t : "";
}

void Dialog::list_add(int ctl, const std::string& item) {
    GtkWidget* w = impl_->control(ctl);
    if (w != nullptr && GTK_IS_COMBO_BOX_TEXT(w))
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w), display_text(item).c_str());
}

void Dialog::list_select(int ctl, int index) {
    GtkWidget* w = impl_->control(ctl);
    // Under GTK, an index of -1 clears the selection.
    if (w != nullptr && GTK_IS_COMBO_BOX(w)) gtk_combo_box_set_active(GTK_COMBO_BOX(w), index);
}

int Dialog::list_selected(int ctl) const {
    GtkWidget* w = impl_->control(ctl);
    return w != nullptr && GTK_IS_COMBO_BOX(w) ? gtk_combo_box_get_active(GTK_COMBO_BOX(w)) : -1;
}

void Dialog::set_check(int ctl, bool on) {
    GtkWidget* w = impl_->control(ctl);
    // Check boxes are toggle buttons; push buttons and other controls are left alone.
    if (w != nullptr && GTK_IS_TOGGLE_BUTTON(w)) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), on ? TRUE : FALSE);
}

bool Dialog::checked(int ctl) const {
    GtkWidget* w = impl_->control(ctl);
    return w != nullptr && GTK_IS_TOGGLE_BUTTON(w) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
}

void Dialog::capture_keys(bool on) {
    // The flag is read by on_key on every press; the focus is cleared only when capturing is
    // turned on.
    impl_->capturing = on;
    // Keys go to the window itself, not to a control that had the focus.
    if (on && impl_->toplevel != nullptr) gtk_window_set_focus(GTK_WINDOW(impl_->toplevel), nullptr);
}

bool Dialog::alive() const { return impl_->toplevel != nullptr; }

void Dialog::destroy() {
    if (impl_->toplevel == nullptr) return;
    GtkWidget* w = impl_->toplevel;
    gtk_widget_destroy(w);  // clears toplevel through the destroy handler
    impl_->toplevel = nullptr;
    // Clearing controls makes every old handle out of range. Click payloads stay in clicks until
    // the Dialog itself is freed.
    impl_->controls.clear();
}

void bring_to_front(Window& window) {
    if (GtkWindow* top = toplevel_of(&window)) gtk_window_present(top);
}

// DialogAccess is a friend of Dialog, which lets these free functions read impl_ without making it
// public.
struct DialogAccess {
    static const Dialog::Impl* impl(const Dialog* d) { return d != nullptr ? d->impl_.get() : nullptr; }
};

// Null for a null dialog or a destroyed window.
GtkWindow* toplevel_of(const Dialog* dialog) {
    const auto* p = DialogAccess::impl(dialog);
    return p != nullptr && p->toplevel != nullptr ? GTK_WINDOW(p->toplevel) : nullptr;
}

GtkWidget* control_of(const Dialog* dialog, int ctl) {
    const auto* p = DialogAccess::impl(dialog);
    return p != nullptr ? p->control(ctl) : nullptr;
}

}  // namespace kqp
