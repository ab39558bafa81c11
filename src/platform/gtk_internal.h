#pragma once
#include <gtk/gtk.h>

#include <string>

// Shared between the GTK-backed parts of the layer.
namespace kqp {

class Window;
class Dialog;
struct Event;

// The GTK top-level of a window of ours, or null.
GtkWindow* toplevel_of(const Window* window);
// The drawing area that stands for a window's client area, or null.
GtkWidget* client_area_of(const Window* window);
// The top-level of a dialog (null once it is destroyed) and the widget of one of its controls.
GtkWindow* toplevel_of(const Dialog* dialog);
GtkWidget* control_of(const Dialog* dialog, int ctl);
// The menu item widget with a command id, or null.
GtkWidget* menu_item_of(const Window* window, int id);
// Text made safe for GTK labels and titles (invalid UTF-8 bytes replaced).
std::string display_text(const std::string& text);
// Runs pending toolkit work without blocking.
void drain_toolkit();
// Glob that matches `pattern` without regard to case ("*.gba" -> "*.[gG][bB][aA]").
std::string case_insensitive_glob(const std::string& pattern);
struct FileFilter;
// A chooser filter for `filter` (floating reference, owned by the chooser it is added to).
GtkFileFilter* make_file_filter(const FileFilter& filter);

// Appends an event to the program's queue (the only thing toolkit callbacks do).
void push_event(const Event& event);
// Forgets queued events addressed to a source that goes away.
void drop_events_from(const void* source);

}  // namespace kqp
