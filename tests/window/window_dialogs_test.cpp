// Menu commands that open modal dialogs: the file pickers and the About box.
#include "window_fixture.h"

#include "core/console.h"
#include "core/ini_file.h"

#include <sys/stat.h>

namespace {

using kqwin::click;
using kqwin::WindowTest;

// Answers the next modal dialog that appears, from a timer inside its loop.
struct DialogScript {
    std::string choose;  // file to accept; "" cancels
    std::string title;   // title of the dialog that was answered
    std::string text;    // message text of a message box
    bool owned = false;  // the dialog was transient for the main window
    GtkWindow* owner = nullptr;
    gint64 file_set_at = 0;  // when `choose` was last picked in the chooser
    bool vanish = false;     // remove the chosen file just before accepting it
    int accepts = 0;         // accept responses given
    bool kept_open = false;  // the dialog was still there after an accept (then cancelled)

    static gboolean tick(gpointer data) {
        auto* s = static_cast<DialogScript*>(data);
        GList* tops = gtk_window_list_toplevels();
        GtkWidget* dialog = nullptr;
        for (GList* i = tops; i != nullptr; i = i->next) {
            if (GTK_IS_DIALOG(i->data) && gtk_widget_get_visible(GTK_WIDGET(i->data))) dialog = GTK_WIDGET(i->data);
        }
        g_list_free(tops);
        if (dialog == nullptr) return G_SOURCE_CONTINUE;
        s->title = gtk_window_get_title(GTK_WINDOW(dialog));
        s->owned = gtk_window_get_transient_for(GTK_WINDOW(dialog)) == s->owner;
        if (GTK_IS_MESSAGE_DIALOG(dialog)) {
            gchar* text = nullptr;
            g_object_get(dialog, "text", &text, nullptr);
            s->text = text != nullptr ? text : "";
            g_free(text);
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
            return G_SOURCE_REMOVE;
        }
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        if (s->accepts > 0) {
            s->kept_open = true;
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            return G_SOURCE_REMOVE;
        }
        if (s->choose.empty()) {
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            return G_SOURCE_REMOVE;
        }
        gchar* now = gtk_file_chooser_get_filename(chooser);
        const bool ready = now != nullptr && s->choose == now;
        g_free(now);
        if (!ready) {
            // The chooser selects the file once its folder is read; one still settling may put its
            // own name back, so the file is picked again while the chooser does not hold it.
            const gint64 time = g_get_monotonic_time();
            if (s->file_set_at == 0 || time - s->file_set_at > 500000) {
                gtk_file_chooser_set_filename(chooser, s->choose.c_str());
                s->file_set_at = time;
            }
            return G_SOURCE_CONTINUE;
        }
        if (s->vanish) std::filesystem::remove(s->choose);
        ++s->accepts;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        return G_SOURCE_CONTINUE;  // a dialog still open at the next tick is cancelled
    }
};

DialogScript run_with_dialog(Win32Window& w, int id, const std::string& choose, bool vanish = false) {
    DialogScript script;
    script.choose = choose;
    script.vanish = vanish;
    script.owner = kqp::toplevel_of(w.handle());
    const guint timer = g_timeout_add(20, DialogScript::tick, &script);
    click(w, id);
    if (g_main_context_find_source_by_id(nullptr, timer) != nullptr) g_source_remove(timer);
    return script;
}

TEST_F(WindowTest, PickerCommandsSetPendingPathsOnlyWhenAFileIsChosen) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    const std::string replay = dir_.file("run.kqr"), state = dir_.file("mine.ss");
    kqtest::write_file(replay, "x");
    kqtest::write_file(state, "x");

    DialogScript s = run_with_dialog(w, 1031, replay);
    EXPECT_EQ(s.title, "Select Replay File");
    EXPECT_TRUE(s.owned);
    EXPECT_EQ(w.requests().replay(), replay);
    EXPECT_TRUE(w.requests().save().empty() && w.requests().load().empty());

    s = run_with_dialog(w, 1006, state);
    EXPECT_EQ(s.title, "Select Save State File to Load");
    EXPECT_EQ(w.requests().load(), state);

    w.take_pending_replay();
    w.take_pending_load();
    for (int id : {1001, 3001, 1005, 1006, 1031, 1032}) {
        s = run_with_dialog(w, id, "");  // cancelled: nothing changes, nothing is written
        EXPECT_FALSE(s.title.empty()) << id;
        EXPECT_TRUE(w.requests().rom().empty() && w.requests().save().empty() && w.requests().load().empty() &&
                    w.requests().replay().empty())
            << id;
    }
    EXPECT_FALSE(std::filesystem::exists(config_path()));
}

TEST_F(WindowTest, OpenPickersKeepTheDialogOpenForAFileThatIsNotThere) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    kqtest::write_file(config_path(), "[Paths]\nrom_path = good.gba\n");
    const std::string fifo = dir_.file("pipe.gba");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        int id;
        const char* name;
        bool vanish;  // true: a file removed after it was chosen; false: a FIFO
    } cases[] = {{1001, "typo.gba", true}, {3001, "typo.gba", true}, {1006, "gone.ss", true},
                 {1031, "gone.kqr", true}, {1032, "gone.ips", true}, {1001, "pipe.gba", false}};
    for (const auto& c : cases) {
        const std::string path = dir_.file(c.name);
        if (c.vanish) kqtest::write_file(path, "x");
        const DialogScript s = run_with_dialog(w, c.id, path, c.vanish);
        EXPECT_EQ(s.accepts, 1) << c.id << " " << c.name;
        EXPECT_TRUE(s.kept_open) << c.id << " " << c.name;
        EXPECT_TRUE(w.requests().rom().empty() && w.requests().load().empty() && w.requests().replay().empty()) << c.id;
    }
    EXPECT_EQ(kqtest::read_file(config_path()), "[Paths]\nrom_path = good.gba\n");
}

// The ROM items ask for a switch and save the window's keys at once, as every menu action does;
// config.ini takes the ROM path only once the new ROM has booted.
TEST_F(WindowTest, RomItemsSetThePendingRomAndSaveTheWindowKeys) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    const std::string rom = dir_.file("other.gba");
    kqtest::write_file(rom, "x");
    for (int id : {1001, 3001}) {
        SCOPED_TRACE(id);
        kqtest::write_file(config_path(), "[Paths]\nrom_path = old.gba\n[Patches]\nips_path = keep.ips\n");
        w.take_pending_rom();
        w.set_video_filter(id == 1001 ? 2 : 1);
        const DialogScript s = run_with_dialog(w, id, rom);
        EXPECT_EQ(s.title, "Select Tarnvale ROM File");
        EXPECT_EQ(w.requests().rom(), rom);
        IniFile ini;
        ASSERT_TRUE(ini.load(config_path()));
        EXPECT_EQ(ini.get("Paths", "rom_path", ""), "old.gba");
        EXPECT_EQ(ini.get("Patches", "ips_path", ""), "keep.ips");
        EXPECT_EQ(ini.get("Display", "video_filter", ""), id == 1001 ? "2" : "1");
        EXPECT_EQ(ini.get("Input", "mouse_enabled", ""), w.bindings().mouse_enabled ? "1" : "0");
    }
}

TEST_F(WindowTest, IpsPatchIsStagedAndRebootsTheConfiguredRom) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    const std::string patch = dir_.file("fix.ips");
    kqtest::write_file(patch, std::string("PATCH\0\0\x10\0\x01ZEOF", 14));

    // Without a configured ROM the patch waits for the next boot; only its key is written.
    testing::internal::CaptureStdout();
    DialogScript s = run_with_dialog(w, 1032, patch);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(s.title, "Select IPS Patch (applied on next boot)");
    EXPECT_TRUE(w.requests().rom().empty());
    IniFile ini;
    ASSERT_TRUE(ini.load(config_path()));
    EXPECT_EQ(ini.get("Patches", "ips_path", ""), patch);
    EXPECT_EQ(ini.get("Display", "aspect_ratio", "?"), "?");

    // With one, the reboot carries the patch; config.ini takes it once the patched ROM has booted.
    const std::string config = "[Paths]\nrom_path = /roms/tarnvale.gba\n[Rewind]\nenabled = 1\n";
    kqtest::write_file(config_path(), config);
    testing::internal::CaptureStdout();
    s = run_with_dialog(w, 1032, patch);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Patch staged: " + patch + " (rebooting)\n");
    EXPECT_EQ(w.requests().rom(), "/roms/tarnvale.gba");
    EXPECT_EQ(w.requests().rom_patch(), patch);
    EXPECT_TRUE(w.requests().save().empty() && w.requests().load().empty());
    EXPECT_EQ(config_text(), config);

    // A ROM chosen afterwards boots without it.
    w.set_pending_rom("/roms/other.gba");
    EXPECT_EQ(w.requests().rom_patch(), "");
}

// A patch the boot would refuse is reported at once and stages nothing.
TEST_F(WindowTest, RejectedIpsPatchChangesNothing) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    const std::string rom = dir_.file("small.gba");
    kqtest::write_file(rom, std::string(0x100, 'r'));
    const std::string config = "[Paths]\nrom_path = " + rom + "\n";
    struct Case { const char* name; std::string bytes; std::string reason; };
    const Case cases[] = {
        {"truncated.ips", std::string("PATCH\0\0\x10\0\x08ZZ", 12), "patch truncated mid-record"},
        {"empty.ips", "PATCHEOF", "patch contains no records"},
        {"text.ips", "hello", "not an IPS patch (missing PATCH header)"},
        {"past-end.ips", std::string("PATCH\0\x01\0\0\x01ZEOF", 14),
         "record at 0x000100 length 1 runs past the end of the ROM (wrong ROM revision?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kqtest::write_file(config_path(), config);
        const std::string patch = dir_.file(c.name);
        kqtest::write_file(patch, c.bytes);
        kq::ConsoleCapture console;
        run_with_dialog(w, 1032, patch);
        EXPECT_EQ(console.err(), "IPS patch rejected: " + c.reason + " (nothing staged)\n");
        EXPECT_EQ(console.out(), "");
        EXPECT_TRUE(w.requests().rom().empty());
        EXPECT_EQ(config_text(), config);
    }
}

TEST_F(WindowTest, PathWithLineBreakIsNotStoredInConfig) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    const std::string rom = dir_.file("evil.gba\n[Cheats]\nenabled=1");
    kqtest::write_file(rom, "x");
    kqtest::write_file(config_path(), "[Paths]\nrom_path = good.gba\n");
    testing::internal::CaptureStderr();
    run_with_dialog(w, 1001, rom);
    run_with_dialog(w, 1032, rom);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot be stored in config.ini"), std::string::npos) << err;
    EXPECT_TRUE(w.requests().rom().empty());
    EXPECT_EQ(kqtest::read_file(config_path()), "[Paths]\nrom_path = good.gba\n");
}

TEST_F(WindowTest, AboutBoxIsOwnedByTheWindow) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)", store());
    ASSERT_TRUE(w.running);
    const DialogScript s = run_with_dialog(w, 4002, "");
    EXPECT_EQ(s.title, "About Kestrune");
    EXPECT_TRUE(s.owned);
    EXPECT_NE(s.text.find("0.1 Alpha"), std::string::npos) << s.text;
    // It names the parts this program is really built on, not the old platform's.
    EXPECT_NE(s.text.find("mGBA"), std::string::npos) << s.text;
    for (const char* gone : {"XInput", "GDI"}) EXPECT_EQ(s.text.find(gone), std::string::npos) << gone;
    EXPECT_TRUE(w.running);
}

}  // namespace
