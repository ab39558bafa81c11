// A stop signal while a modal dialog is open during a run: the dialog closes as cancelled, none
// opens once the stop came, and a signal recorded by a catcher that is gone closes nothing.
#include "window_fixture.h"

#include "platform/gui.h"
#include "platform/stop_signals.h"
#include "platform/window.h"
#include "remap_dialog_widgets.h"
#include "shell/remap_dialog.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <unistd.h>

namespace {

enum class Kind { Open, OpenAccepted, Save, SaveOverwrite, Message, Remap };
enum class When {
    WhileOpen,   // the run's catcher lives; the signal comes once the dialog is on screen
    Before,      // the run's catcher lives; the signal came before the dialog was asked for
    StaleSignal  // the signal was caught by a catcher that is gone
};

const char* name_of(Kind kind) {
    switch (kind) {
    case Kind::Open: return "open file dialog";
    case Kind::OpenAccepted: return "open file dialog accepting a file as the signal comes";
    case Kind::Save: return "save file dialog";
    case Kind::SaveOverwrite: return "save file dialog asking to overwrite";
    case Kind::Message: return "message box";
    case Kind::Remap: return "controls dialog";
    }
    return "";
}

const char* name_of(When when) {
    switch (when) {
    case When::WhileOpen: return "signal while open";
    case When::Before: return "signal before";
    case When::StaleSignal: return "stale signal";
    }
    return "";
}

std::vector<GtkWindow*> open_dialogs() {
    std::vector<GtkWindow*> out;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l != nullptr; l = l->next)
        if (GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) out.push_back(GTK_WINDOW(l->data));
    g_list_free(tops);
    if (GtkWindow* remap = kqwin::find_remap_dialog()) out.push_back(remap);
    return out;
}

// Watches the dialog from inside its loop: raises SIGTERM 300 ms after it is on screen (for a
// save over an existing file, once the overwrite question is; for an accepting open dialog, right
// before it accepts), and `close_after_ms` after that closes every open dialog as Cancel and the
// close box do, so that a dialog left open fails the test instead of hanging it.
struct Probe {
    Kind kind = Kind::Open;
    bool signal = false;
    gint64 close_after_ms = 0;
    std::string existing;  // the file the accepting kinds pick
    gint64 start = g_get_monotonic_time();
    gint64 open_since = 0;
    gint64 name_set_at = 0;  // when the existing file was last picked in the chooser
    bool accepted = false, signalled = false, closed = false;

    static gboolean tick(gpointer data) {
        auto* p = static_cast<Probe*>(data);
        const gint64 now = g_get_monotonic_time();
        const std::vector<GtkWindow*> dialogs = open_dialogs();
        if (now - (p->open_since != 0 ? p->open_since : p->start) > p->close_after_ms * 1000 && !dialogs.empty()) {
            p->closed = true;
            for (GtkWindow* d : dialogs) {
                if (GTK_IS_DIALOG(d)) gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
                else gtk_window_close(d);
            }
            return G_SOURCE_CONTINUE;
        }
        if (dialogs.empty()) return G_SOURCE_CONTINUE;
        if ((p->kind == Kind::SaveOverwrite || p->kind == Kind::OpenAccepted) && !p->accepted) {
            if (p->accept_existing(dialogs.front())) p->open_since = now;
            return G_SOURCE_CONTINUE;
        }
        const auto question = [](GtkWindow* d) { return GTK_IS_MESSAGE_DIALOG(d); };
        const bool ready = p->kind != Kind::SaveOverwrite || std::any_of(dialogs.begin(), dialogs.end(), question);
        if (!ready) return G_SOURCE_CONTINUE;
        if (p->open_since == 0) p->open_since = now;
        if (p->signal && !p->signalled && now - p->open_since > 300000) {
            p->signalled = true;
            ::kill(::getpid(), SIGTERM);
        }
        return G_SOURCE_CONTINUE;
    }

    // Picks the existing file and, once the chooser has it, accepts it (a save chooser then asks
    // whether to replace it); true when accepted. A chooser still settling may put its own name
    // back over the one picked, so the pick is made again while it does not hold.
    bool accept_existing(GtkWindow* chooser) {
        gchar* now = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        const bool ready = now != nullptr && existing == now;
        g_free(now);
        if (!ready) {
            const gint64 time = g_get_monotonic_time();
            if (name_set_at == 0 || time - name_set_at > 500000) {
                gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), existing.c_str());
                name_set_at = time;
            }
            return false;
        }
        accepted = true;
        if (kind == Kind::OpenAccepted) {
            if (signal) {
                signalled = true;
                ::kill(::getpid(), SIGTERM);
            }
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
            return true;
        }
        // From a source of its own: the question's loop runs inside it, and this one keeps ticking.
        g_idle_add(
            [](gpointer d) {
                gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
                return G_SOURCE_REMOVE;
            },
            chooser);
        return false;
    }
};

class ModalStopTest : public kqwin::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (!kqp::gui_available()) GTEST_SKIP() << "needs a display";
        owner = kqp::Window::create(400, 300, "Modal stop owner", {}, nullptr);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override {
        owner.reset();
        kqp::Event e;
        while (kqp::next_event(e)) {
        }
        WindowTest::TearDown();
    }

    // Opens the dialog of `kind` and returns what was chosen: a path, "OK" for the controls
    // dialog, "" when cancelled.
    std::string run(Kind kind) {
        const kqp::FileFilter filter{"Tarnvale Save States (*.ss)", "*.ss"};
        switch (kind) {
        case Kind::Open:
        case Kind::OpenAccepted: return kqp::open_file_dialog(owner.get(), "Load", filter);
        case Kind::Save:
        case Kind::SaveOverwrite: return kqp::save_file_dialog(owner.get(), "Save", filter, "new.ss");
        case Kind::Message: kqp::message_box(owner.get(), "The text", "The title", kqp::Icon::Information); return "";
        case Kind::Remap: {
            InputBindings bindings;
            RemapDialogHooks hooks;
            hooks.read_pad = [](int, kqp::PadState&) { return false; };
            return run_remap_dialog(*owner, bindings, config_path(), hooks) ? "OK" : "";
        }
        }
        return "";
    }

    std::unique_ptr<kqp::Window> owner;
};

TEST_F(ModalStopTest, AStopSignalDuringARunClosesTheDialogAsCancelled) {
    const std::string existing = dir_.file("state_0.ss");
    kqtest::write_file(existing, "x");
    for (const When when : {When::WhileOpen, When::Before, When::StaleSignal}) {
        for (const Kind kind :
             {Kind::Open, Kind::OpenAccepted, Kind::Save, Kind::SaveOverwrite, Kind::Message, Kind::Remap}) {
            SCOPED_TRACE(std::string(name_of(kind)) + ", " + name_of(when));
            std::optional<kqp::StopSignals> catcher(std::in_place);
            if (when != When::WhileOpen) {
                ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
            }
            if (when == When::StaleSignal) catcher.reset();

            Probe probe;
            probe.kind = kind;
            probe.signal = when == When::WhileOpen;
            probe.close_after_ms = when == When::StaleSignal ? 1000 : 10000;
            probe.existing = existing;
            const guint source = g_timeout_add(20, Probe::tick, &probe);
            testing::internal::CaptureStderr();
            const auto start = std::chrono::steady_clock::now();
            const std::string chosen = run(kind);
            const auto took = std::chrono::steady_clock::now() - start;
            const std::string err = testing::internal::GetCapturedStderr();
            g_source_remove(source);

            // Outside a run a file accepted is chosen; during one nothing is.
            EXPECT_EQ(chosen, kind == Kind::OpenAccepted && when == When::StaleSignal ? existing : "");
            EXPECT_EQ(kqp::caught_stop_signal(), SIGTERM);
            EXPECT_EQ(probe.signalled, when == When::WhileOpen);
            // Once the stop came no dialog is shown; a message box goes to standard error.
            EXPECT_EQ(probe.open_since != 0, when != When::Before);
            EXPECT_EQ(err.find("The title: The text\n") != std::string::npos,
                      when == When::Before && kind == Kind::Message)
                << err;
            if (when == When::StaleSignal) {
                // Outside a run the dialog stays until it is answered.
                EXPECT_EQ(probe.closed, kind != Kind::OpenAccepted);
            } else {
                EXPECT_FALSE(probe.closed) << "the dialog stayed open";
                EXPECT_LT(took, std::chrono::seconds(5));
            }
            EXPECT_FALSE(std::filesystem::exists(config_path()));
            EXPECT_TRUE(open_dialogs().empty());
        }
    }
}

}  // namespace
