// Menu commands that open modal dialogs: the file pickers and the About box.
#include "window_fixture.h"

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
    bool file_set = false;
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
        if (!s->file_set) {
            gtk_file_chooser_set_filename(chooser, s->choose.c_str());
            s->file_set = true;
            return G_SOURCE_CONTINUE;
        }
        gchar* now = gtk_file_chooser_get_filename(chooser);
        const bool ready = now != nullptr && s->choose == now;
        g_free(now);
        if (!ready) return G_SOURCE_CONTINUE;  // the chooser selects the file once its folder is read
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
    script.owner = kqp::toplevel_of(w.window_handle.get());
    const guint timer = g_timeout_add(20, DialogScript::tick, &script);
    click(w, id);
    if (g_main_context_find_source_by_id(nullptr, timer) != nullptr) g_source_remove(timer);
    return script;
}

TEST_F(WindowTest, PickerCommandsSetPendingPathsOnlyWhenAFileIsChosen) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)");
    ASSERT_TRUE(w.running);
    const std::string replay = dir_.file("run.kqr"), state = dir_.file("mine.ss");
    kqtest::write_file(replay, "x");
    kqtest::write_file(state, "x");

    DialogScript s = run_with_dialog(w, 1031, replay);
    EXPECT_EQ(s.title, "Select Replay File");
    EXPECT_TRUE(s.owned);
    EXPECT_EQ(w.pending_replay, replay);
    EXPECT_TRUE(w.pending_save.empty() && w.pending_load.empty());

    s = run_with_dialog(w, 1006, state);
    EXPECT_EQ(s.title, "Select Save State File to Load");
    EXPECT_EQ(w.pending_load, state);

    w.pending_replay.clear();
    w.pending_load.clear();
    for (int id : {1001, 3001, 1005, 1006, 1031, 1032}) {
        s = run_with_dialog(w, id, "");  // cancelled: nothing changes, nothing is written
        EXPECT_FALSE(s.title.empty()) << id;
        EXPECT_TRUE(w.pending_rom.empty() && w.pending_save.empty() && w.pending_load.empty() &&
                    w.pending_replay.empty())
            << id;
    }
    EXPECT_FALSE(std::filesystem::exists("config.ini"));
}

TEST_F(WindowTest, OpenPickersKeepTheDialogOpenForAFileThatIsNotThere) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)");
    ASSERT_TRUE(w.running);
    kqtest::write_file("config.ini", "[Paths]\nrom_path = good.gba\n");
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
        EXPECT_TRUE(w.pending_rom.empty() && w.pending_load.empty() && w.pending_replay.empty()) << c.id;
    }
    EXPECT_EQ(kqtest::read_file("config.ini"), "[Paths]\nrom_path = good.gba\n");
}

TEST_F(WindowTest, RomItemsSetThePendingRomAndStoreIt) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)");
    ASSERT_TRUE(w.running);
    const std::string rom = dir_.file("other.gba");
    kqtest::write_file(rom, "x");
    kqtest::write_file("config.ini", "[Patches]\nips_path = keep.ips\n");
    for (int id : {1001, 3001}) {
        w.pending_rom.clear();
        const DialogScript s = run_with_dialog(w, id, rom);
        EXPECT_EQ(s.title, "Select Tarnvale ROM File") << id;
        EXPECT_EQ(w.pending_rom, rom) << id;
        IniFile ini;
        ASSERT_TRUE(ini.load("config.ini"));
        EXPECT_EQ(ini.get("Paths", "rom_path", ""), rom) << id;
        EXPECT_EQ(ini.get("Patches", "ips_path", ""), "keep.ips") << id;
        EXPECT_EQ(ini.get("Display", "aspect_ratio", "?"), "0") << id;  // the whole window save
    }
}

TEST_F(WindowTest, IpsPatchIsStagedAndRebootsTheConfiguredRom) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)");
    ASSERT_TRUE(w.running);
    const std::string patch = dir_.file("fix.ips");
    kqtest::write_file(patch, "PATCHEOF");

    // Without a configured ROM the patch waits for the next boot; only its key is written.
    testing::internal::CaptureStdout();
    DialogScript s = run_with_dialog(w, 1032, patch);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(s.title, "Select IPS Patch (applied on next boot)");
    EXPECT_TRUE(w.pending_rom.empty());
    IniFile ini;
    ASSERT_TRUE(ini.load("config.ini"));
    EXPECT_EQ(ini.get("Patches", "ips_path", ""), patch);
    EXPECT_EQ(ini.get("Display", "aspect_ratio", "?"), "?");

    kqtest::write_file("config.ini", "[Paths]\nrom_path = /roms/tarnvale.gba\n[Rewind]\nenabled = 1\n");
    testing::internal::CaptureStdout();
    s = run_with_dialog(w, 1032, patch);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Patch staged: " + patch + " (rebooting)\n");
    EXPECT_EQ(w.pending_rom, "/roms/tarnvale.gba");
    EXPECT_TRUE(w.pending_save.empty() && w.pending_load.empty());
    ASSERT_TRUE(ini.load("config.ini"));
    EXPECT_EQ(ini.get("Patches", "ips_path", ""), patch);
    EXPECT_EQ(ini.get("Rewind", "enabled", ""), "1");
}

TEST_F(WindowTest, PathWithLineBreakIsNotStoredInConfig) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)");
    ASSERT_TRUE(w.running);
    const std::string rom = dir_.file("evil.gba\n[Cheats]\nenabled=1");
    kqtest::write_file(rom, "x");
    kqtest::write_file("config.ini", "[Paths]\nrom_path = good.gba\n");
    testing::internal::CaptureStderr();
    run_with_dialog(w, 1001, rom);
    run_with_dialog(w, 1032, rom);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot be stored in config.ini"), std::string::npos) << err;
    EXPECT_TRUE(w.pending_rom.empty());
    EXPECT_EQ(kqtest::read_file("config.ini"), "[Paths]\nrom_path = good.gba\n");
}

TEST_F(WindowTest, AboutBoxIsOwnedByTheWindow) {
    Win32Window w(960, 640, "Tarnvale (Native Recomp)");
    ASSERT_TRUE(w.running);
    const DialogScript s = run_with_dialog(w, 4002, "");
    EXPECT_EQ(s.title, "About Kestrune");
    EXPECT_TRUE(s.owned);
    EXPECT_NE(s.text.find("0.1 Alpha"), std::string::npos) << s.text;
    EXPECT_NE(s.text.find("native static recompilation"), std::string::npos) << s.text;
    EXPECT_TRUE(w.running);
}

}  // namespace
