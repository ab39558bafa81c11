#include "platform/gui.h"

#include "platform/gtk_internal.h"
#include "platform/stop_signals.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace kqp {

namespace {
std::string g_last_folder;  // folder of the last accepted file dialog in this run
std::atomic<bool> g_display_lost{false};

void on_display_closed(GdkDisplay*, gboolean, gpointer) { g_display_lost = true; }

void (*g_end_run)(void*) = nullptr;
void* g_end_run_data = nullptr;

#ifdef GDK_WINDOWING_X11
// Xlib calls both on a broken connection, in the middle of the call that met it; the toolkit's
// own handler would end the process without a word. Xlib is not safe to use after this (its
// lock is left in disorder), so the run ends here.
void end_run_now() {
    g_display_lost = true;
    static bool ending = false;
    if (!ending) {
        ending = true;
        if (g_end_run != nullptr) g_end_run(g_end_run_data);
    }
    std::fflush(nullptr);
    ::_exit(1);
}
int on_x_io_error(Display*) {
    end_run_now();
    return 0;
}
void on_x_io_error_exit(Display*, void*) { end_run_now(); }
#endif

void watch_display_connection() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    g_signal_connect(display, "closed", G_CALLBACK(on_display_closed), nullptr);
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) {
        XSetIOErrorHandler(on_x_io_error);
        XSetIOErrorExitHandler(GDK_DISPLAY_XDISPLAY(display), on_x_io_error_exit, nullptr);
    }
#endif
}

}  // namespace

bool gui_available() {
    static const bool available = [] {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) return false;
        if (gtk_init_check(nullptr, nullptr) == FALSE) return false;
        watch_display_connection();
        return true;
    }();
    return available;
}

namespace {

// The display's end of the connection has gone, seen without asking Xlib: once Xlib itself meets
// the broken connection, its later calls are no longer safe to make.
bool connection_closed() {
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
    pollfd p{ConnectionNumber(GDK_DISPLAY_XDISPLAY(display)), POLLIN, 0};
    if (::poll(&p, 1, 0) != 1) return false;
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
    char byte;
    return (p.revents & POLLIN) != 0 && ::recv(p.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
#else
    return false;
#endif
}

}  // namespace

void set_display_lost_handler(void (*end_run)(void* data), void* data) {
    g_end_run = end_run;
    g_end_run_data = data;
}

bool check_display_connection() {
    if (!g_display_lost && connection_closed()) g_display_lost = true;
    return g_display_lost;
}

bool display_lost() { return g_display_lost; }

std::string display_text(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    std::string out = valid;
    g_free(valid);
    return out;
}

void drain_toolkit() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

std::string case_insensitive_glob(const std::string& pattern) {
    if (pattern == "*.*") return "*";
    std::string out;
    for (char c : pattern) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            out += '[';
            out += static_cast<char>(std::tolower(u));
            out += static_cast<char>(std::toupper(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

GtkFileFilter* make_file_filter(const FileFilter& filter) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filter.label.c_str());
    gtk_file_filter_add_pattern(f, case_insensitive_glob(filter.pattern).c_str());
    return f;
}

namespace {

// While it lives, a stop signal answers `dialog` with Cancel within a tenth of a second, and so
// any dialog it opened over itself (a save chooser's overwrite question) first.
class CancelOnStop {
public:
    explicit CancelOnStop(GtkWidget* dialog) : source_(g_timeout_add(100, tick, dialog)) {}
    ~CancelOnStop() { g_source_remove(source_); }
    CancelOnStop(const CancelOnStop&) = delete;
    CancelOnStop& operator=(const CancelOnStop&) = delete;

private:
    static gboolean tick(gpointer data) {
        if (!stop_requested()) return G_SOURCE_CONTINUE;
        GtkWindow* dialog = GTK_WINDOW(data);
        GList* tops = gtk_window_list_toplevels();
        for (GList* l = tops; l != nullptr; l = l->next)
            if (GTK_IS_DIALOG(l->data) && gtk_window_get_transient_for(GTK_WINDOW(l->data)) == dialog)
                gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
        g_list_free(tops);
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return G_SOURCE_CONTINUE;
    }

    guint source_;
};

}  // namespace

void message_box(const Window* owner, const std::string& text, const std::string& title, Icon icon) {
    // A run that is ending shows nothing more.
    if (!gui_available() || display_lost() || stop_requested()) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        std::fflush(stderr);
        return;
    }
    GtkWidget* dialog = gtk_message_dialog_new(
        toplevel_of(owner), GTK_DIALOG_MODAL,
        icon == Icon::Error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
        display_text(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), display_text(title).c_str());
    {
        const CancelOnStop cancel(dialog);
        gtk_dialog_run(GTK_DIALOG(dialog));
    }
    gtk_widget_destroy(dialog);
    drain_toolkit();
}

namespace {

bool is_regular_file(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

std::string run_file_dialog(const Window* owner, const std::string& title, const FileFilter& filter,
                            bool save, const std::string& initial_name) {
    if (!gui_available() || display_lost() || stop_requested()) return {};
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        display_text(title).c_str(), toplevel_of(owner),
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
        GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);

    GtkFileFilter* own = make_file_filter(filter);
    gtk_file_chooser_add_filter(chooser, own);
    gtk_file_chooser_add_filter(chooser, make_file_filter({"All Files (*.*)", "*.*"}));
    gtk_file_chooser_set_filter(chooser, own);

    if (!g_last_folder.empty()) {
        gtk_file_chooser_set_current_folder(chooser, g_last_folder.c_str());
    } else if (gchar* cwd = g_get_current_dir()) {
        gtk_file_chooser_set_current_folder(chooser, cwd);
        g_free(cwd);
    }
    if (save) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        gtk_file_chooser_set_current_name(chooser, initial_name.c_str());
    }

    std::string result;
    {
        const CancelOnStop cancel(dialog);
        while (result.empty() && gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
            gchar* name = gtk_file_chooser_get_filename(chooser);
            // An open dialog takes only an existing regular file; anything else keeps it open.
            if (name != nullptr && (save || is_regular_file(name))) result = name;
            g_free(name);
            if (save && result.empty()) break;
        }
    }
    // A file accepted just as a stop signal came counts for nothing: the run is ending.
    if (stop_requested()) result.clear();
    if (!result.empty()) {
        if (gchar* folder = g_path_get_dirname(result.c_str())) {
            g_last_folder = folder;
            g_free(folder);
        }
    }
    gtk_widget_destroy(dialog);
    drain_toolkit();
    return result;
}

}  // namespace

std::string open_file_dialog(const Window* owner, const std::string& title, const FileFilter& filter) {
    return run_file_dialog(owner, title, filter, false, {});
}

std::string save_file_dialog(const Window* owner, const std::string& title, const FileFilter& filter,
                             const std::string& initial_name) {
    return run_file_dialog(owner, title, filter, true, initial_name);
}

}  // namespace kqp
