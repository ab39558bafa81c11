#pragma once
#include <gtk/gtk.h>

#include <string>

// Shared between the GTK-backed parts of the layer.
namespace kqp {

class Window;

// The GTK top-level of a window of ours, or null.
GtkWindow* toplevel_of(const Window* window);
// Text made safe for GTK labels and titles (invalid UTF-8 bytes replaced).
std::string display_text(const std::string& text);
// Runs pending toolkit work without blocking.
void drain_toolkit();
// Glob that matches `pattern` without regard to case ("*.gba" -> "*.[gG][bB][aA]").
std::string case_insensitive_glob(const std::string& pattern);
struct FileFilter;
// A chooser filter for `filter` (floating reference, owned by the chooser it is added to).
GtkFileFilter* make_file_filter(const FileFilter& filter);

}  // namespace kqp
