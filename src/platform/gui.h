#pragma once
#include <string>

// Desktop session services: message boxes and file dialogs. Without a display each call
// takes its failure path (message boxes go to standard error, dialogs return ""), and so it does
// once a stop signal has come during a run (kqp::stop_requested): a box or dialog open then
// closes as cancelled within a tenth of a second.
namespace kqp {

class Window;

// Starts the toolkit once; false when no display can be opened.
bool gui_available();
// True once the connection to the display was lost. The toolkit no longer ends the process
// then: the program sees this and ends its run itself.
bool display_lost();
// Looks at the connection itself (one poll of its socket), then answers as display_lost(). The
// loop asks once a pass, before anything goes to the display.
bool check_display_connection();
// When Xlib meets the lost connection first, in the middle of one of its calls, nothing may go
// back to the toolkit: `end_run` (with `data`) then ends the run on the spot and the process exits
// with code 1. Null: it just exits.
void set_display_lost_handler(void (*end_run)(void* data), void* data);

enum class Icon { Information, Error };
// Modal box with one OK button; blocks until closed.
void message_box(const Window* owner, const std::string& text, const std::string& title, Icon icon);

struct FileFilter {
    std::string label;    // "Game Boy Advance ROMs (*.gba)"
    std::string pattern;  // "*.gba"; matched without regard to case. "All Files (*.*)" follows it.
};
// Existing regular file chosen in an open dialog, or "" on cancel or failure; any other name
// accepted in the dialog keeps it open. The current folder never changes.
std::string open_file_dialog(const Window* owner, const std::string& title, const FileFilter& filter);
// Path chosen in a save dialog proposing `initial_name` (asks before overwriting), or "".
std::string save_file_dialog(const Window* owner, const std::string& title, const FileFilter& filter,
                             const std::string& initial_name);

}  // namespace kqp
