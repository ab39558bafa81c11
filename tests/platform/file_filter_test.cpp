/*
 * Checks how GUI file filters match names and how dialogs behave with no display.
 * case_insensitive_glob puts both cases of each letter in brackets and reduces "*.*" to "*", and
 * matches asks a built GTK filter about a bare display name.
 */
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/gtk_internal.h"
#include "platform/gui.h"

namespace {

// Supplies only the display name, as the contains flag declares.
bool matches(GtkFileFilter* filter, const char* name) {
    GtkFileFilterInfo info{};
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = name;
    return gtk_file_filter_filter(filter, &info) != FALSE;
}

TEST(FileFilter, PatternsIgnoreCase) {
    EXPECT_EQ(kqp::case_insensitive_glob("*.gba"), "*.[gG][bB][aA]");
    EXPECT_EQ(kqp::case_insensitive_glob("*.*"), "*");

    // g_object_ref_sink takes the new filter's floating reference, so the unref below frees it.
    GtkFileFilter* rom = g_object_ref_sink(kqp::make_file_filter({"Game Boy Advance ROMs (*.gba)", "*.gba"}));
    EXPECT_STREQ(gtk_file_filter_get_name(rom), "Game Boy Advance ROMs (*.gba)");
    struct Case { const char* name; bool match; };
    for (const Case c : {Case{"tarnvale.gba", true}, Case{"TARNVALE.GBA", true}, Case{"t.Gba", true},
                         Case{"t.gbax", false}, Case{"t.ss", false}, Case{"gba", false}})
        EXPECT_EQ(matches(rom, c.name), c.match) << c.name;
    g_object_unref(rom);

    // "*.*" became "*", so names without a dot, such as README, match too.
    GtkFileFilter* all = g_object_ref_sink(kqp::make_file_filter({"All Files (*.*)", "*.*"}));
    for (const char* name : {"a.ss", "README", "x.KQR"}) EXPECT_TRUE(matches(all, name)) << name;
    g_object_unref(all);
}

TEST(Dialogs, WithoutADisplayBoxesGoToStandardErrorAndPickersCancel) {
    // ctest runs each test in a process of its own, so the toolkit has not started yet here.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    if (kqp::gui_available()) GTEST_SKIP() << "the toolkit started earlier in this process";
    testing::internal::CaptureStderr();
    // With no display the box is printed to standard error as "Title: text", and both pickers
    // return an empty path.
    kqp::message_box(nullptr, "text", "Title", kqp::Icon::Error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Title: text\n");
    EXPECT_EQ(kqp::open_file_dialog(nullptr, "t", {"x", "*.x"}), "");
    EXPECT_EQ(kqp::save_file_dialog(nullptr, "t", {"x", "*.x"}, "state_0.ss"), "");
}

}  // namespace
