// The control remapping dialog under a display: layout, captures, gamepad, saving, and the
// owner kept from input. Clicks and keys come from the X server through xdotool.
#include "window_fixture.h"

#include "core/console.h"
#include "core/ini_file.h"
#include "platform/dialog.h"
#include "platform/gui.h"
#include "platform/key_state.h"
#include "platform/window.h"
#include "remap_dialog_widgets.h"
#include "shell/remap_dialog.h"

#include <gdk/gdkx.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using kqwin::button_labelled;
using kqwin::controls_of;
using kqwin::find_remap_dialog;
using kqwin::label_of;

// Runs the shell builtin `command -v`, which exits with 0 only when xdotool is found on PATH; the
// tests that send real clicks and keys skip when this is false.
bool have_xdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }
// Each call is wrapped in `timeout 5` so a stuck X request cannot hang the test, and its output is
// discarded; callers mostly ignore the result and check the dialog's state instead, retrying when
// nothing changed.
bool xdotool(const std::string& args) { return std::system(("timeout 5 xdotool " + args + " >/dev/null 2>&1").c_str()) == 0; }
// Moves the pointer off and onto the spot (so the button sees it enter), then clicks.
void click_at(const std::string& window_id, int x, int y) {
    // Parks the pointer at a far screen corner, well outside the dialog, whose controls end near
    // (520, 460), so the next move is a real motion into the target.
    xdotool("mousemove 1279 1023");
    // With --window the coordinates are relative to that window's client area; the 50 ms pause
    // gives the button time to see the pointer before the press.
    xdotool("mousemove --window " + window_id + " " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.05 click 1");
}
// The X window id that xdotool takes; the widget must already be realized, which open() ensures by
// waiting until the dialog is mapped.
unsigned long xid_of(GtkWindow* w) { return gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(w))); }

// Client position and size of a widget inside its top-level.
struct Box {
    int x, y, w, h;
    // The defaulted comparison checks all four fields, and the printer below lets gtest show both
    // boxes when they differ.
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "{" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "}";
}
Box box_of(GtkWidget* widget) {
    // Starts at -1 so that a failed translation, which stores nothing, shows up as a position of
    // -1 in the failure message.
    int x = -1, y = -1;
    gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
    return {x, y, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
}

// A gamepad stand-in: one controller in slot 0 unless unplugged.
struct FakePads {
    // Only slot 0 is connected at first; a test sets plugged[2] to make the third list entry show
    // as connected.
    bool plugged[4] = {true, false, false, false};
    // Reported for slot 0 only; other connected slots read as having no buttons down.
    uint16_t buttons = 0;
    // Counts every call, connected slot or not, so a test can wait until the dialog has polled at
    // least once more.
    int reads = 0;
    PadReader reader() {
        // Captures `this`: the FakePads must outlive the dialog holding the reader. Assigning a
        // fresh FakePads in place keeps the address and therefore the reader valid.
        return [this](int index, kqp::PadState& out) {
            ++reads;
            // Cleared first, so a false return never leaves state from an earlier read behind.
            out = kqp::PadState{};
            // An index outside 0..3 is treated like an unplugged slot.
            if (index < 0 || index > 3 || !plugged[index]) return false;
            if (index == 0) out.buttons = buttons;
            return true;
        };
    }
};

// Opens the remap dialog over a plain owner window and drives it turn by turn, either through
// direct Command and KeyDown events or through real X input from xdotool.
class RemapDialogTest : public kqwin::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // xid_of and xdotool need an X11 display, so the tests skip under any other display or
        // with no GUI at all.
        if (!kqp::gui_available() || !GDK_IS_X11_DISPLAY(gdk_display_get_default()))
            GTEST_SKIP() << "needs an X display";
        owner = kqp::Window::create(400, 300, "Remap dialog owner", {}, nullptr);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override {
        // The dialog is opened over *owner, so it is destroyed first.
        remap.reset();
        owner.reset();
        kqp::Event e;
        // Drains the queue so that Close or Quit events left by one test cannot reach the next.
        while (kqp::next_event(e)) {
        }
        WindowTest::TearDown();
    }

    RemapDialog& open(const InputBindings& b = {}) {
        // Reopening replaces any earlier dialog, which the unique_ptr destroys; the pad reader is
        // bound to this fixture's `pads`.
        remap = RemapDialog::open(*owner, b, pads.reader());
        EXPECT_NE(remap, nullptr);
        // Laid out and on screen: the last control has its place.
        EXPECT_TRUE(turn_until([&] {
            const auto controls = controls_of(window());
            return gtk_widget_get_mapped(GTK_WIDGET(window())) && !controls.empty() &&
                   gtk_widget_get_allocated_width(controls.back()) > 1;
        }, 3000));
        return *remap;
    }
    GtkWindow* window() { return kqp::toplevel_of(&remap->dialog()); }
    // Delivers a button's Command straight to handle(), with no X input, so these tests run
    // without xdotool.
    void command(int id) { remap->handle(kqp::Event{kqp::Event::Type::Command, &remap->dialog(), id, 0}); }
    // Reads the caption of row `row`'s keyboard button, rows 0 to 9 in the order of the layout
    // test below.
    std::string key_caption(int row) { return remap->dialog().text(remap->state().key_buttons[row]); }
    std::string pad_caption(int row) { return remap->dialog().text(remap->state().pad_buttons[row]); }

    // Runs dialog turns until `done` holds (true) or `ms` pass; events for other windows are kept.
    bool turn_until(const std::function<bool()>& done, int ms) {
        // Monotonic time is in microseconds, so `ms` is scaled by 1000.
        const gint64 until = g_get_monotonic_time() + gint64(ms) * 1000;
        // A do-while checks `done` at least once, even when `ms` is 0 or the time has already
        // passed.
        do {
            if (done()) return true;
            // turn() returns false once the dialog has ended; `done` then decides the result a
            // last time. Events the dialog hands back are kept in `forwarded` for
            // OwnerTakesNoInputWhileOpen.
            if (!remap->turn([&](const kqp::Event& e) { forwarded.push_back(e); })) return done();
            g_usleep(3000);
        } while (g_get_monotonic_time() < until);
        return done();
    }

    // Clicks at client (x, y) of the dialog, raising it first; retried while `done` does not hold.
    bool click(int x, int y, const std::function<bool()>& done) {
        // Up to 5 attempts of about 1.5 s each, since a click can land before the window manager
        // has raised or mapped the dialog.
        for (int attempt = 0; attempt < 5; ++attempt) {
            // The id is read again on each attempt rather than once before the loop.
            const std::string id = std::to_string(xid_of(window()));
            xdotool("windowraise " + id);
            click_at(id, x, y);
            if (turn_until(done, 1500)) return true;
        }
        return false;
    }
    bool key(const std::string& name, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            // --sync waits until focus has actually moved, so the key goes to the dialog and not
            // to the window that had focus.
            xdotool("windowfocus --sync " + std::to_string(xid_of(window())));
            xdotool("key " + name);
            if (turn_until(done, 1500)) return true;
        }
        return false;
    }

    std::unique_ptr<kqp::Window> owner;
    std::unique_ptr<RemapDialog> remap;
    FakePads pads;
    // Events the dialog's turns passed on for other windows, in arrival order.
    std::vector<kqp::Event> forwarded;
};

TEST_F(RemapDialogTest, ControlsTextsAndPositions) {
    // Marks slot 2 connected, so the list below shows entry 3 as "[Connected]" as well as entry 1.
    pads.plugged[2] = true;
    InputBindings b;
    // A key code with no name is captioned "VK " plus the number, here "VK 112".
    b.keys[1].virtual_key = 112;
    // A mask with no name is captioned as its decimal value: 0x0400 shows as "Gamepad (1024)".
    b.keys[4].pad_mask = 0x0400;
    b.mouse_enabled = true;
    open(b);
    EXPECT_STREQ(gtk_window_get_title(window()), kqwin::kRemapDialogTitle);
    EXPECT_TRUE(gtk_window_get_modal(window()));

    struct Expected {
        std::string text;
        Box box;
    };
    // Listed in the order controls_of returns them: the top labels, the drop list, the check box,
    // the three headers, then the ten rows and the three bottom buttons.
    std::vector<Expected> want = {
        {"Active Gamepad Device:", {20, 15, 160, 20}},
        {"", {180, 12, 220, -1}},  // the drop list keeps its own height
        {"Enable PC Mouse Navigation & Clicking", {20, 42, 350, 20}},
        {"Click any button to rebind Keyboard key or Gamepad button:", {20, 70, 520, 20}},
        {"GBA Control", {20, 95, 130, 20}},
        {"Keyboard Key", {160, 95, 170, 20}},
        {"Gamepad / XInput", {350, 95, 170, 20}},
    };
    // Per row: the label, the keyboard caption and the pad caption; all are defaults except rows 1
    // and 4, which the bindings above changed.
    const char* rows[10][3] = {
        {"A Button", "Z", "Button A"},           {"B Button", "VK 112", "Button B"},
        {"Select", "Shift", "Back / View"},      {"Start", "Enter", "Start / Menu"},
        {"D-Pad Right", "Right Arrow", "Gamepad (1024)"}, {"D-Pad Left", "Left Arrow", "D-Pad Left"},
        {"D-Pad Up", "Up Arrow", "D-Pad Up"},    {"D-Pad Down", "Down Arrow", "D-Pad Down"},
        {"R Shoulder", "E", "RB (Right Bumper)"}, {"L Shoulder", "Q", "LB (Left Bumper)"},
    };
    for (int j = 0; j < 10; ++j) {
        // Row j's label is at y = 124 + 30j, and its two buttons start 4 px higher and are 4 px
        // taller. Row 2: label 184..204, buttons 180..204.
        const int y = 124 + 30 * j;
        want.push_back({rows[j][0], {20, y, 130, 20}});
        want.push_back({rows[j][1], {160, y - 4, 170, 24}});
        want.push_back({rows[j][2], {350, y - 4, 170, 24}});
    }
    want.push_back({"Restore Defaults", {20, 430, 140, 30}});
    want.push_back({"OK / Save", {280, 430, 110, 30}});
    want.push_back({"Cancel", {410, 430, 110, 30}});

    const std::vector<GtkWidget*> controls = controls_of(window());
    // 7 header controls, plus 30 row controls, plus 3 buttons makes 40.
    ASSERT_EQ(controls.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(label_of(controls[i]), want[i].text) << i;
        Box got = box_of(controls[i]);
        // A negative expected height means the drop list's own height is not checked, so the
        // measured one is blanked.
        if (want[i].box.h < 0) got.h = -1;
        EXPECT_EQ(got, want[i].box) << want[i].text;
        // Every push button, check box excepted, must refuse keyboard focus.
        if (GTK_IS_BUTTON(controls[i]) && !GTK_IS_CHECK_BUTTON(controls[i])) {
            EXPECT_FALSE(gtk_widget_get_can_focus(controls[i])) << want[i].text;
        }
    }

    // controls[1] is the drop list, matching want[1].
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(controls[1]));
    std::vector<std::string> entries;
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
        gchar* text = nullptr;
        // Column 0 holds the entry text; gtk_tree_model_get hands back a copy of the string, which
        // g_free releases.
        gtk_tree_model_get(model, &it, 0, &text, -1);
        entries.push_back(text != nullptr ? text : "");
        g_free(text);
    }
    // The four slots come first, then "Disabled" at index 4; only slots 0 and 2 are marked
    // connected, following pads.plugged.
    EXPECT_EQ(entries, (std::vector<std::string>{"Controller 1 (XInput) [Connected]", "Controller 2 (XInput)",
                                                 "Controller 3 (XInput) [Connected]", "Controller 4 (XInput)",
                                                 "Disabled (Keyboard Only)"}));
    EXPECT_TRUE(remap->dialog().checked(remap->state().mouse_checkbox));
}

TEST_F(RemapDialogTest, ControllerChoiceShownAndStored) {
    struct Case {
        int32_t index;
        int shown;
        int choose;
        int32_t stored;
    };
    // Each case is {stored index, entry shown, entry chosen, index saved}. Out-of-range -1 and 7
    // both show entry 4, "Disabled", and choosing entry 4 saves -1. So {2, 2, 4, -1} starts at
    // entry 2 and ends disabled.
    const Case cases[] = {{0, 0, 0, 0}, {3, 3, 2, 2}, {-1, 4, 1, 1}, {4, 4, 4, -1}, {7, 4, 4, -1}, {2, 2, 4, -1}};
    for (const Case& c : cases) {
        InputBindings b;
        b.controller_index = c.index;
        open(b);
        EXPECT_EQ(remap->dialog().list_selected(remap->state().combo), c.shown) << c.index;
        // A default InputBindings leaves the mouse box unchecked, unlike Restore Defaults below.
        EXPECT_FALSE(remap->dialog().checked(remap->state().mouse_checkbox));
        remap->dialog().list_select(remap->state().combo, c.choose);
        // OK is handled at once: the dialog accepts and closes within this call.
        command(remap_id::kOk);
        EXPECT_TRUE(remap->state().accepted);
        EXPECT_FALSE(remap->dialog().alive());
        EXPECT_EQ(remap->state().bindings.controller_index, c.stored) << c.index;
        // A finished dialog's turn returns false; the empty forwarder is never called.
        EXPECT_FALSE(remap->turn({}));
    }
}

TEST_F(RemapDialogTest, KeyCaptureTakesAnyKeyAndEscapeCancels) {
    if (!have_xdotool()) GTEST_SKIP() << "needs xdotool";
    open();
    // Row A's keyboard button, clicked where the layout puts it.
    ASSERT_TRUE(click(245, 132, [&] { return key_caption(0) == "<Press Key...>"; }));
    EXPECT_EQ(remap->state().capture_row, 0);
    ASSERT_TRUE(key("f", [&] { return key_caption(0) == "F"; }));
    // 70 is the code shown as "F".
    EXPECT_EQ(remap->state().bindings.keys[0].virtual_key, 70);
    // A capture_row of -1 means no capture is waiting.
    EXPECT_EQ(remap->state().capture_row, -1);

    // Escape ends the capture and keeps the binding.
    ASSERT_TRUE(click(245, 132, [&] { return key_caption(0) == "<Press Key...>"; }));
    ASSERT_TRUE(key("Escape", [&] { return key_caption(0) == "F"; }));
    EXPECT_EQ(remap->state().bindings.keys[0].virtual_key, 70);

    // Keys a dialog would otherwise keep for itself bind too.
    struct Case {
        int row;
        const char* key;
        int vk;
        const char* caption;
    };
    const Case cases[] = {
        {1, "Alt_L", 18, "Alt"}, {2, "F10", 121, "VK 121"}, {3, "Tab", 9, "Tab"},
        {4, "Return", 13, "Enter"}, {5, "space", 32, "Space"}, {6, "BackSpace", 8, "Backspace"},
    };
    for (const Case& c : cases) {
        // The centre of the row's button, which starts 4 px above the label and is 24 px tall. Row
        // 3: label at 214, button 210..234, centre 222.
        const int y = 124 + 30 * c.row + 8;
        ASSERT_TRUE(click(245, y, [&] { return key_caption(c.row) == "<Press Key...>"; })) << c.key;
        // F10 has no name of its own here, so its caption is the numeric "VK 121".
        ASSERT_TRUE(key(c.key, [&] { return key_caption(c.row) == c.caption; })) << c.key;
        EXPECT_EQ(remap->state().bindings.keys[c.row].virtual_key, c.vk) << c.key;
    }
    EXPECT_TRUE(remap->dialog().alive());  // Enter did not press "OK / Save"
    EXPECT_FALSE(remap->state().accepted);
}

TEST_F(RemapDialogTest, CaptureMovesBetweenRowsAndEndsAtRestore) {
    open();
    // Starts a key capture on row 2, Select.
    command(remap_id::kKeyButton0 + 2);
    command(remap_id::kPadButton0 + 5);  // the wait moves to row Left's gamepad button
    // Moving the capture puts row 2's caption back to its binding.
    EXPECT_EQ(key_caption(2), "Shift");
    EXPECT_EQ(pad_caption(5), "<Press Button...>");
    // A KeyDown with code 70 arrives while the pad capture waits on row 5.
    remap->handle(kqp::Event{kqp::Event::Type::KeyDown, &remap->dialog(), 0, 70});  // keys do not end it
    EXPECT_EQ(remap->state().capture_row, 5);
    // Row 2 keeps its earlier key, 16, shown as "Shift".
    EXPECT_EQ(remap->state().bindings.keys[2].virtual_key, 16);
    // Restore Defaults also ends any waiting capture.
    command(remap_id::kRestoreDefaults);
    EXPECT_EQ(remap->state().capture_row, -1);
    EXPECT_EQ(pad_caption(5), "D-Pad Left");
    // A key with no capture changes nothing.
    remap->handle(kqp::Event{kqp::Event::Type::KeyDown, &remap->dialog(), 0, 70});
    // No default row uses 70, so seeing it anywhere would mean the stray key was bound.
    for (int row = 0; row < 10; ++row) EXPECT_NE(remap->state().bindings.keys[row].virtual_key, 70);
}

TEST_F(RemapDialogTest, GamepadCaptureTakesNewlyPressedButtons) {
    struct Step {
        bool plugged;
        uint16_t buttons;
    };
    struct Case {
        const char* name;
        uint16_t held_at_start;
        std::vector<Step> steps;
        uint16_t bound;  // row B's mask at the end; 0x2000 means unchanged
        const char* caption;
    };
    const Case cases[] = {
        {"A and X in one pause bind both", 0, {{true, 0}, {true, 0x5000}}, 0x5000, "Gamepad (20480)"},
        {"held A counts only once pressed again", 0x1000,
         {{true, 0x1000}, {true, 0x1000}, {true, 0}, {true, 0x1000}}, 0x1000, "Button A"},
        {"held A, then Y pressed too", 0x1000, {{true, 0x1000}, {true, 0x9000}}, 0x8000, "Button Y"},
        {"unplugged pad waits", 0, {{false, 0}, {false, 0}}, 0x2000, "<Press Button...>"},
        {"pad plugged in with a button down", 0, {{false, 0}, {true, 0x0010}}, 0x0010, "Start / Menu"},
    };
    for (const Case& c : cases) {
        // Reset in place, so `this` in any earlier reader still points here.
        pads = FakePads{};
        pads.buttons = c.held_at_start;
        open();
        // done never holds, so this just turns for 30 ms, letting the dialog record the buttons
        // already held before the capture begins.
        turn_until([] { return false; }, 30);  // the dialog polls the pad before any capture
        command(remap_id::kPadButton0 + 1);
        for (const Step& s : c.steps) {
            pads.plugged[0] = s.plugged;
            pads.buttons = s.buttons;
            const int before = pads.reads;
            // Waits until the dialog has read the pad at least once more, so each step is seen by
            // at least one poll.
            turn_until([&] { return pads.reads > before; }, 1000);
        }
        EXPECT_EQ(remap->state().bindings.keys[1].pad_mask, c.bound) << c.name;
        EXPECT_EQ(pad_caption(1), c.caption) << c.name;
        // Row A keeps its default mask 0x1000 in every case.
        EXPECT_EQ(remap->state().bindings.keys[0].pad_mask, 0x1000) << c.name;
        // Destroyed before the next case reopens, so no old dialog polls the reset pads.
        remap.reset();
    }
}

TEST_F(RemapDialogTest, RestoreDefaultsThenOk) {
    InputBindings b;
    b.keys[0].virtual_key = 70;
    b.keys[1].pad_mask = 0x4000;
    b.controller_index = 2;
    b.mouse_enabled = false;
    open(b);
    EXPECT_EQ(key_caption(0), "F");
    // Restore Defaults resets row 0 to "Z" and row 1's pad to "Button B", replacing the 70 and
    // 0x4000 set above.
    command(remap_id::kRestoreDefaults);
    EXPECT_EQ(key_caption(0), "Z");
    EXPECT_EQ(pad_caption(1), "Button B");
    command(remap_id::kOk);
    const InputBindings& got = remap->state().bindings;
    EXPECT_TRUE(remap->state().accepted);
    // Restore Defaults also selects controller 0 and turns the mouse on; the loop below checks
    // only the key and pad columns against a default InputBindings.
    EXPECT_EQ(got.controller_index, 0);
    EXPECT_TRUE(got.mouse_enabled);
    const InputBindings defaults;
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(got.keys[row].virtual_key, defaults.keys[row].virtual_key) << row;
        EXPECT_EQ(got.keys[row].pad_mask, defaults.keys[row].pad_mask) << row;
    }
}

TEST_F(RemapDialogTest, OwnerTakesNoInputWhileOpen) {
    if (!have_xdotool()) GTEST_SKIP() << "needs xdotool";
    open();
    // The window manager's close request for the owner is ignored while the dialog is open.
    auto close_owner = [&] {
        // Builds the delete event a window manager sends for a close box. The window gets its own
        // reference because gdk_event_free releases the event's window.
        GdkEvent* ev = gdk_event_new(GDK_DELETE);
        ev->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(kqp::toplevel_of(owner.get())))));
        ev->any.send_event = TRUE;
        gtk_main_do_event(ev);
        gdk_event_free(ev);
    };
    close_owner();
    // Turns for 50 ms with a done that never holds, so any Close for the owner would have been
    // forwarded by now.
    turn_until([] { return false; }, 50);
    EXPECT_TRUE(forwarded.empty());

    // Keys sent to the owner do not reach its key state.
    const unsigned long owner_xid = xid_of(kqp::toplevel_of(owner.get()));
    // Focuses the owner and holds x there while the dialog is still open.
    xdotool("windowfocus --sync " + std::to_string(owner_xid));
    xdotool("keydown x");
    turn_until([] { return false; }, 200);
    // 88 is the code this test checks for the x key; the owner's key state must not have it down.
    EXPECT_FALSE(kqp::key_down(88));
    // Releases x so the X server does not keep it held for later tests.
    xdotool("keyup x");

    command(remap_id::kCancel);
    // After Cancel the dialog is finished, so its turn returns false.
    EXPECT_FALSE(remap->turn({}));
    remap.reset();
    close_owner();  // with the dialog gone, the same request arrives
    kqp::Event e;
    bool owner_closed = false;
    while (kqp::next_event(e)) owner_closed |= e.type == kqp::Event::Type::Close && e.source == owner.get();
    EXPECT_TRUE(owner_closed);
}

TEST_F(RemapDialogTest, CloseBoxAndQuitEndTheDialogWithoutAccepting) {
    open();
    // Starts a capture and binds a key, so there is an unsaved change when the box is closed.
    command(remap_id::kKeyButton0);
    remap->handle(kqp::Event{kqp::Event::Type::KeyDown, &remap->dialog(), 0, 70});
    gtk_window_close(window());  // the close box
    // The close ends the dialog, so turn() returns false and the never-true done makes the result
    // false.
    EXPECT_FALSE(turn_until([] { return false; }, 1000));
    EXPECT_FALSE(remap->dialog().alive());
    EXPECT_FALSE(remap->state().accepted);

    open();
    // Posts a quit while a fresh dialog is open.
    kqp::post_quit();
    EXPECT_FALSE(remap->turn({}));
    EXPECT_TRUE(remap->quit_seen());
    kqp::Event e;
    bool quit_again = false;
    while (kqp::next_event(e)) quit_again |= e.type == kqp::Event::Type::Quit;
    // The dialog ends on the quit and reposts it, so the outer loop still finds a Quit in the
    // queue.
    EXPECT_TRUE(quit_again);
}

// ---- run_remap_dialog end to end: the pad reader runs once per dialog turn and drives a script ----

// Turned by the pad reader, which the dialog calls once per turn of its loop.
struct Script : kqwin::DialogScript {
    // Ignores the slot index and reports every slot as unplugged; each call advances the script by
    // one turn.
    PadReader reader() {
        return [this](int, kqp::PadState& out) {
            out = kqp::PadState{};
            turn();
            return false;
        };
    }
};

// A step that clicks at (x, y) until `done` holds, trying again every second.
std::function<bool(GtkWindow*)> click_until(int x, int y, std::function<bool(GtkWindow*)> done) {
    // Shared by all copies of the std::function. 0 means no click has been sent yet, so `done` is
    // not checked before the first click and cannot end the step before it acts.
    auto last = std::make_shared<gint64>(0);
    return [=](GtkWindow* w) {
        if (*last != 0 && done(w)) return true;
        // While waiting, the click is sent again at most once per second (1000000 µs).
        if (g_get_monotonic_time() - *last > 1000000) {
            const std::string id = std::to_string(xid_of(w));
            xdotool("windowraise " + id);
            click_at(id, x, y);
            *last = g_get_monotonic_time();
        }
        return false;
    };
}

std::function<bool(GtkWindow*)> key_until(const std::string& name, std::function<bool(GtkWindow*)> done) {
    // Same pattern as click_until, but with a focused key press in place of a click.
    auto last = std::make_shared<gint64>(0);
    return [=](GtkWindow* w) {
        if (*last != 0 && done(w)) return true;
        if (g_get_monotonic_time() - *last > 1000000) {
            xdotool("windowfocus --sync " + std::to_string(xid_of(w)));
            xdotool("key " + name);
            *last = g_get_monotonic_time();
        }
        return false;
    };
}

std::function<bool(GtkWindow*)> wait_ms(int ms) {
    auto start = std::make_shared<gint64>(0);
    return [=](GtkWindow*) {
        // The clock starts on the first call, so the wait counts from when the script reaches this
        // step.
        if (*start == 0) *start = g_get_monotonic_time();
        return g_get_monotonic_time() - *start > gint64(ms) * 1000;
    };
}

class RunRemapDialog : public RemapDialogTest {
protected:
    void SetUp() override {
        RemapDialogTest::SetUp();
        // Checks xdotool only when the base SetUp did not already skip.
        if (!IsSkipped() && !have_xdotool()) GTEST_SKIP() << "needs xdotool";
    }
    bool run(InputBindings& b, Script& script) {
        RemapDialogHooks hooks;
        hooks.read_pad = script.reader();
        // Stands in for the owner's own settings; PressFForAThenOkSavesIt checks that
        // Display.sidebar = 0 reaches the file.
        hooks.write_window_keys = [](IniFile& ini) { ini.set_int("Display", "sidebar", 0); };
        // Runs the dialog's own loop, where the script's reader advances a step each turn; returns
        // whether the bindings were accepted and saved.
        const bool ok = run_remap_dialog(*owner, b, config_path(), hooks);
        EXPECT_FALSE(script.timed_out);
        // Every step ran; a last click that closes the dialog never sees itself done.
        EXPECT_GE(script.next + 1, script.steps.size());
        return ok;
    }
};

TEST_F(RunRemapDialog, PressFForAThenOkSavesIt) {
    // key_a = 90 is to be replaced, and the Rewind key belongs to another section that must
    // survive.
    kqtest::write_file(config_path(), "[Rewind]\nenabled = 1\n[Input]\nkey_a = 90\n");
    Script script;
    script.steps = {
        wait_ms(200),
        click_until(245, 132, [](GtkWindow* w) { return button_labelled(w, "<Press Key...>") != nullptr; }),
        key_until("f", [](GtkWindow* w) { return button_labelled(w, "<Press Key...>") == nullptr; }),
        [](GtkWindow* w) { return button_labelled(w, "F") != nullptr; },
        click_until(335, 445, [](GtkWindow*) { return false; }),
    };
    InputBindings b;
    EXPECT_TRUE(run(b, script));
    EXPECT_EQ(b.keys[0].virtual_key, 70);
    IniFile ini;
    ASSERT_TRUE(ini.load(config_path()));
    EXPECT_EQ(ini.get("Input", "key_a", "?"), "70");
    // key_b is written from the default bindings as 88; "?" would mean the key is missing.
    EXPECT_EQ(ini.get("Input", "key_b", "?"), "88");
    EXPECT_EQ(ini.get("Input", "controller_index", "?"), "0");
    // Written as 0 because the default bindings leave the mouse off.
    EXPECT_EQ(ini.get("Input", "mouse_enabled", "?"), "0");
    EXPECT_EQ(ini.get("Rewind", "enabled", "?"), "1");  // keys of others stay
    EXPECT_EQ(ini.get("Display", "sidebar", "?"), "0");  // the owner's own keys are written too
    // 22 entries: ten key rows, ten pad rows, controller_index and mouse_enabled.
    EXPECT_EQ(ini.sections().at("Input").size(), 22u);
}

TEST_F(RunRemapDialog, CancelChangesNothing) {
    // The comment line makes any rewrite of the file show up in the byte comparison below.
    const std::string before = "[Input]\nkey_a = 81\n; a comment the dialog must not lose\n";
    kqtest::write_file(config_path(), before);
    Script script;
    script.steps = {
        wait_ms(200),
        click_until(245, 132, [](GtkWindow* w) { return button_labelled(w, "<Press Key...>") != nullptr; }),
        key_until("f", [](GtkWindow* w) { return button_labelled(w, "F") != nullptr; }),
        click_until(465, 445, [](GtkWindow*) { return false; }),  // Cancel
    };
    InputBindings b;
    b.keys[0].virtual_key = 81;
    EXPECT_FALSE(run(b, script));
    EXPECT_EQ(b.keys[0].virtual_key, 81);
    // Cancel leaves the file byte for byte as it was.
    EXPECT_EQ(kqtest::read_file(config_path()), before);
}

TEST_F(RunRemapDialog, RestoreDefaultsThenOkStoresDefaultsControllerZeroAndMouseOn) {
    kqtest::write_file(config_path(), "[Input]\nkey_a = 70\ncontroller_index = 3\nmouse_enabled = 0\npad_b = 16384\n");
    Script script;
    script.steps = {
        wait_ms(200),
        click_until(90, 445, [](GtkWindow* w) { return button_labelled(w, "Z") != nullptr; }),  // Restore Defaults
        click_until(335, 445, [](GtkWindow*) { return false; }),
    };
    IniFile loaded;
    ASSERT_TRUE(loaded.load(config_path()));
    InputBindings b;
    // The dialog starts from the file's values, so the defaults below can only come from Restore
    // Defaults.
    b.load(loaded);
    EXPECT_TRUE(run(b, script));
    IniFile ini;
    ASSERT_TRUE(ini.load(config_path()));
    const InputBindings defaults;
    for (int row = 0; row < 10; ++row) {
        // A fallback of -1 catches a missing entry as well as a wrong one.
        EXPECT_EQ(ini.get_int("Input", kBindingKeyEntries[row], -1), defaults.keys[row].virtual_key) << row;
        EXPECT_EQ(ini.get_int("Input", kBindingPadEntries[row], -1), defaults.keys[row].pad_mask) << row;
    }
    EXPECT_EQ(ini.get("Input", "controller_index", "?"), "0");
    EXPECT_EQ(ini.get("Input", "mouse_enabled", "?"), "1");
}

TEST_F(RunRemapDialog, QuitDuringTheDialogStoresNothing) {
    kqtest::write_file(config_path(), "[Input]\nkey_a = 81\n");
    Script script;
    // The only step posts a quit on the first turn that finds the dialog open.
    script.steps = {[](GtkWindow*) {
        kqp::post_quit();
        return true;
    }};
    InputBindings b;
    EXPECT_FALSE(run(b, script));
    // Nothing is saved, so the file is unchanged.
    EXPECT_EQ(kqtest::read_file(config_path()), "[Input]\nkey_a = 81\n");
    kqp::Event e;
    bool quit_again = false;
    while (kqp::next_event(e)) quit_again |= e.type == kqp::Event::Type::Quit;
    EXPECT_TRUE(quit_again);
}

// ---- saving ----

TEST_F(RemapDialogTest, SavingKeepsOtherKeysAndNeverOverwritesAnUnreadableConfig) {
    InputBindings b;
    b.keys[2].virtual_key = 8;  // Backspace is stored as chosen
    // A disabled controller is stored as -1.
    b.controller_index = -1;
    {
        // Captures console output for the scope of this save.
        kq::ConsoleCapture console;
        // Empty hooks: no owner keys are written along with the bindings.
        ASSERT_TRUE(save_bindings_to_config(b, dir_.file("fresh.ini"), {}));
        IniFile ini;
        ASSERT_TRUE(ini.load(dir_.file("fresh.ini")));
        EXPECT_EQ(ini.get("Input", "key_select", "?"), "8");
        EXPECT_EQ(ini.get("Input", "controller_index", "?"), "-1");
    }
    {
        // Through a link: the link stays, its target gets the keys.
        kqtest::write_file(dir_.file("real.ini"), "[Patches]\nips_path = x.ips\n");
        // A relative link target, resolved inside the test directory.
        ASSERT_EQ(::symlink("real.ini", dir_.file("linked.ini").c_str()), 0);
        ASSERT_TRUE(save_bindings_to_config(b, dir_.file("linked.ini"), {}));
        struct stat st {};
        ASSERT_EQ(::lstat(dir_.file("linked.ini").c_str(), &st), 0);
        // lstat looks at the link itself, which must still be a link and not a regular file
        // written in its place.
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        IniFile ini;
        ASSERT_TRUE(ini.load(dir_.file("real.ini")));
        EXPECT_EQ(ini.get("Patches", "ips_path", "?"), "x.ips");
        EXPECT_EQ(ini.get("Input", "key_select", "?"), "8");
    }
    {
        // A config.ini that cannot be read is left as it is, with a message.
        ASSERT_EQ(::mkfifo(dir_.file("fifo.ini").c_str(), 0600), 0);
        ASSERT_EQ(::mkdir(dir_.file("folder.ini").c_str(), 0700), 0);
        for (const auto& [path, reason] : {std::pair{dir_.file("fifo.ini"), "not a regular file"},
                                           std::pair{dir_.file("folder.ini"), "is a folder, not a file"}}) {
            kq::ConsoleCapture console;
            EXPECT_FALSE(save_bindings_to_config(b, path, {})) << path;
            // Two lines: the settings message with the reason, then which path the controls were
            // not saved to.
            EXPECT_EQ(console.err(), "Settings not saved: cannot read config.ini (" + std::string(reason) +
                                         ")\nControls not saved to " + path + "\n");
        }
        struct stat st {};
        ASSERT_EQ(::stat(dir_.file("fifo.ini").c_str(), &st), 0);
        // The FIFO is left in place, not replaced by a written file.
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

}  // namespace
