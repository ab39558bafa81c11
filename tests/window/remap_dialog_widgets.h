#pragma once
// Finding and working the open control remapping dialog from inside its own loop.
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace kqwin {

inline constexpr const char* kRemapDialogTitle = "Configure Controls & Gamepad - Kestrune";

// The mapped remapping dialog, or null.
inline GtkWindow* find_remap_dialog() {
    GtkWindow* found = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l != nullptr; l = l->next) {
        GtkWindow* w = GTK_WINDOW(l->data);
        const char* t = gtk_window_get_title(w);
        if (t != nullptr && std::string(t) == kRemapDialogTitle && gtk_widget_get_mapped(GTK_WIDGET(w))) found = w;
    }
    g_list_free(tops);
    return found;
}

// Every widget placed in the dialog, in the order they were added.
inline std::vector<GtkWidget*> controls_of(GtkWindow* dialog) {
    std::vector<GtkWidget*> out;
    GtkWidget* fixed = gtk_bin_get_child(GTK_BIN(dialog));
    GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
    for (GList* l = children; l != nullptr; l = l->next) out.push_back(GTK_WIDGET(l->data));
    g_list_free(children);
    return out;
}

inline std::string label_of(GtkWidget* w) {
    const char* t = nullptr;
    if (GTK_IS_LABEL(w)) t = gtk_label_get_text(GTK_LABEL(w));
    else if (GTK_IS_BUTTON(w)) t = gtk_button_get_label(GTK_BUTTON(w));
    return t != nullptr ? t : "";
}

// The dialog's first push button showing `text`, or null.
inline GtkWidget* button_labelled(GtkWindow* dialog, const std::string& text) {
    for (GtkWidget* c : controls_of(dialog))
        if (GTK_IS_BUTTON(c) && label_of(c) == text) return c;
    return nullptr;
}

// Steps run one at a time on the open dialog, each turn of its loop; the dialog is closed once
// the deadline has passed.
struct DialogScript {
    std::vector<std::function<bool(GtkWindow*)>> steps;  // each returns true once done
    size_t next = 0;
    gint64 deadline = g_get_monotonic_time() + 20 * 1000000;
    bool timed_out = false;
    bool seen_open = false;

    // One turn: runs the current step if the dialog is open.
    void turn() {
        GtkWindow* d = find_remap_dialog();
        if (d == nullptr) return;
        seen_open = true;
        if (g_get_monotonic_time() > deadline) {
            timed_out = true;
            gtk_window_close(d);
        } else if (next < steps.size() && steps[next](d)) {
            ++next;
        }
    }
};

}  // namespace kqwin
