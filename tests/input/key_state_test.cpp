/*
 * Tests the layer that turns key presses, pointer buttons and focus loss into held virtual-key
 * codes, read back through kqp::key_down. The first tests call the state functions directly and
 * check what stays down across end_key_poll, including taps that fall between two polls. The
 * layout tests feed vk_codes_for_key a table-driven KeyLevelLookup for each keymap. The last tests
 * build toolkit events against the display's real keymap. Key state is global, so each fixture
 * clears it with release_all_keys before and after every test.
 */
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "platform/gui.h"
#include "platform/key_events.h"
#include "platform/key_state.h"

namespace {

// Appends the list in order, so count ends equal to the list's length; this relies on a fresh
// VkCodes starting with count 0, so an empty list gives no codes.
kqp::VkCodes vks(std::initializer_list<int> list) {
    kqp::VkCodes c;
    for (int vk : list) c.vk[c.count++] = vk;
    return c;
}

// State is global rather than owned by the fixture, so it is cleared on both sides of each test:
// no key held by an earlier test can leak into a later one.
class KeyState : public ::testing::Test {
protected:
    void SetUp() override { kqp::release_all_keys(); }
    void TearDown() override { kqp::release_all_keys(); }
};

TEST_F(KeyState, SidedKeysShareTheGenericCode) {
    kqp::key_pressed(50, vks({16, 160}));  // Shift_L
    kqp::key_pressed(62, vks({16, 161}));  // Shift_R
    // The poll ends the period in which the presses arrived; keys still held over it stay down, so
    // the checks below see live state and not a pending tap.
    kqp::end_key_poll();
    EXPECT_TRUE(kqp::key_down(16));
    EXPECT_TRUE(kqp::key_down(160));
    EXPECT_TRUE(kqp::key_down(161));
    // Releasing keycode 50 frees only what that press recorded: 160 goes up, while 16 stays down
    // because keycode 62 also recorded it.
    kqp::key_released(50);
    EXPECT_TRUE(kqp::key_down(16));  // the right one still holds it
    EXPECT_FALSE(kqp::key_down(160));
    kqp::key_released(62);
    EXPECT_FALSE(kqp::key_down(16));
    EXPECT_FALSE(kqp::key_down(161));
}

// The keycode, not the code list, identifies a held key: a second press of 52 overwrites its
// codes, so 90 is gone, and the release by keycode then frees 89.
TEST_F(KeyState, ReleaseFreesTheCodesRecordedAtThePress) {
    kqp::key_pressed(52, vks({90}));
    kqp::key_pressed(52, vks({89}));  // repeat after a layout switch: replaces, does not add
    kqp::end_key_poll();
    EXPECT_FALSE(kqp::key_down(90));
    EXPECT_TRUE(kqp::key_down(89));
    kqp::key_released(52);
    EXPECT_FALSE(kqp::key_down(89));
    kqp::key_released(99);  // never pressed
    kqp::key_pressed(53, vks({}));  // a key without a code holds nothing
    // An empty code list records nothing, so even code 0 is not reported down.
    EXPECT_FALSE(kqp::key_down(0));
}

TEST_F(KeyState, MouseButtonsAsVirtualKeys) {
    // Button number to expected code; button 3 gives 2 and button 2 gives 4, so the buttons are
    // not numbered the same way as the codes.
    const std::pair<unsigned, int> cases[] = {{1, 1}, {3, 2}, {2, 4}};
    for (const auto& [button, vk] : cases) {
        kqp::pointer_button_changed(button, true);
        kqp::end_key_poll();
        EXPECT_TRUE(kqp::key_down(vk)) << button;
        // Each button must set only its own code, so a swap between buttons 2 and 3 shows up here.
        for (int other : {1, 2, 3, 4}) {
            if (other != vk) {
                EXPECT_FALSE(kqp::key_down(other)) << button << " vs " << other;
            }
        }
        // The poll has already passed, so this release acts at once instead of being held as a
        // tap.
        kqp::pointer_button_changed(button, false);
        EXPECT_FALSE(kqp::key_down(vk)) << button;
    }
    kqp::pointer_button_changed(7, true);  // no code: ignored
    // Codes 0 to 7 all stay up, so a button without a code sets nothing, not even code 0.
    for (int vk = 0; vk < 8; ++vk) EXPECT_FALSE(kqp::key_down(vk));
}

TEST_F(KeyState, FocusLossReleasesEverything) {
    kqp::key_pressed(37, vks({17, 162}));
    kqp::key_pressed(52, vks({90}));
    kqp::pointer_button_changed(1, true);
    // Focus loss frees keyboard and pointer codes alike, with no poll and no releases needed;
    // keycode 52 is then no longer recorded, so its late release finds nothing.
    kqp::record_focus_out();
    for (int vk : {1, 17, 162, 90}) EXPECT_FALSE(kqp::key_down(vk)) << vk;
    kqp::key_released(52);  // a late release is harmless
    EXPECT_FALSE(kqp::key_down(90));
}

TEST_F(KeyState, ATapBetweenTwoPollsIsHeldForTheNextPoll) {
    // The lambdas capture nothing, so they convert to plain function pointers, and the same tap
    // sequences run once for a key and once for a mouse button.
    struct Device {
        const char* what;
        int vk;
        void (*press)();
        void (*release)();
    };
    const Device devices[] = {
        {"key F5", 116, [] { kqp::key_pressed(71, vks({116})); }, [] { kqp::key_released(71); }},
        {"left button", 1, [] { kqp::pointer_button_changed(1, true); }, [] { kqp::pointer_button_changed(1, false); }},
    };
    for (const Device& d : devices) {
        SCOPED_TRACE(d.what);
        d.press();
        // Press and release with no poll between: the release is deferred, so the code still reads
        // down until the next end_key_poll clears it.
        d.release();
        EXPECT_TRUE(kqp::key_down(d.vk)) << "the next poll sees the tap";
        kqp::end_key_poll();
        EXPECT_FALSE(kqp::key_down(d.vk)) << "and only that poll";

        d.press();  // held across a poll: the release acts at once
        kqp::end_key_poll();
        d.release();
        // A release after a poll is never deferred, because that poll already saw the press.
        EXPECT_FALSE(kqp::key_down(d.vk));

        d.press();  // two taps before a poll: held for one poll
        d.release();
        d.press();
        d.release();
        // Taps do not stack: however many fall between polls, a single poll clears them.
        EXPECT_TRUE(kqp::key_down(d.vk));
        kqp::end_key_poll();
        EXPECT_FALSE(kqp::key_down(d.vk));

        d.press();  // a tap, then pressed again and held: still held after the poll
        d.release();
        d.press();
        kqp::end_key_poll();
        EXPECT_TRUE(kqp::key_down(d.vk));
        // The second press was live at the poll, so its release is not deferred.
        d.release();
        EXPECT_FALSE(kqp::key_down(d.vk));

        d.press();  // focus loss drops a pending tap too
        d.release();
        // The pending tap is dropped at once, without waiting for a poll.
        kqp::release_all_keys();
        EXPECT_FALSE(kqp::key_down(d.vk));
    }
}

// A chord let go before the next poll (Shift down, F5 down, F5 up, Shift up) reaches that poll
// whole, also when a poll saw the modifier alone before the key went down.
TEST_F(KeyState, AChordLetGoBetweenTwoPollsReachesTheNextPollWhole) {
    // Covers both orders in which the chord can meet a poll, so both must yield Shift+F5 at the
    // next poll.
    struct Case {
        const char* what;
        bool modifier_seen_first;  // a poll ran between the modifier's press and the key's
    };
    for (const Case& c : {Case{"all between two polls", false}, Case{"modifier seen alone first", true}}) {
        SCOPED_TRACE(c.what);
        kqp::key_pressed(50, vks({16, 160}));  // Shift_L
        // With this poll, Shift was already seen held alone, so without the chord rule its release
        // would act at once and the poll would see a plain F5.
        if (c.modifier_seen_first) kqp::end_key_poll();
        kqp::key_pressed(71, vks({116}));  // F5
        kqp::key_released(71);
        kqp::key_released(50);
        // Both codes are still down after all four events: the deferred F5 tap also keeps the
        // modifier released with it.
        EXPECT_TRUE(kqp::key_down(116));
        EXPECT_TRUE(kqp::key_down(16)) << "Shift+F5, not a plain F5";
        kqp::end_key_poll();
        EXPECT_FALSE(kqp::key_down(116));
        EXPECT_FALSE(kqp::key_down(16));
    }
    // A modifier held across polls with no other key is let go at once.
    kqp::key_pressed(37, vks({17, 162}));
    kqp::end_key_poll();
    kqp::key_released(37);
    // No tap is pending here, so releasing Control is not deferred, unlike the Shift release in
    // the chord above.
    EXPECT_FALSE(kqp::key_down(17));
}

// A keymap as a table: (keycode, group) -> unshifted and shifted key values.
struct Layout {
    const char* name;
    // The value pair is (unshifted, shifted) key value; the key is (keycode, group).
    std::map<std::pair<int, int>, std::pair<guint, guint>> keys;
    // Returns 0 when the table has no entry for that keycode and group, so the code under test
    // sees an empty level rather than an error.
    guint at(guint16 keycode, gint group, bool shifted) const {
        const auto k = keys.find({keycode, group});
        if (k == keys.end()) return 0;
        return shifted ? k->second.second : k->second.first;
    }
};

// Each case expects exactly one code. A number-row key yields the digit found at either of its
// levels: us 19 gives '0' though its event says parenright, and fr 10 gives '1' from its shifted
// level. A letter yields its own uppercase letter, so fr 24 gives 'A'. A ru letter with no Latin
// value takes it from group 1, so keycode 24 gives 'Q'. Keypad keys follow the event's key value.
TEST(KeyLayouts, NumberRowGivesDigitsAndLettersKeepTheirPlaceOnEveryLayout) {
    const Layout us{"us", {{{10, 0}, {GDK_KEY_1, GDK_KEY_exclam}}, {{19, 0}, {GDK_KEY_0, GDK_KEY_parenright}},
                           {{24, 0}, {GDK_KEY_q, GDK_KEY_Q}}, {{47, 0}, {GDK_KEY_semicolon, GDK_KEY_colon}}}};
    const Layout fr{"fr azerty",
                    {{{10, 0}, {GDK_KEY_ampersand, GDK_KEY_1}},   {{11, 0}, {GDK_KEY_eacute, GDK_KEY_2}},
                     {{12, 0}, {GDK_KEY_quotedbl, GDK_KEY_3}},    {{13, 0}, {GDK_KEY_apostrophe, GDK_KEY_4}},
                     {{15, 0}, {GDK_KEY_minus, GDK_KEY_6}},       {{18, 0}, {GDK_KEY_ccedilla, GDK_KEY_9}},
                     {{19, 0}, {GDK_KEY_agrave, GDK_KEY_0}},      {{24, 0}, {GDK_KEY_a, GDK_KEY_A}},
                     {{38, 0}, {GDK_KEY_q, GDK_KEY_Q}},           {{47, 0}, {GDK_KEY_m, GDK_KEY_M}},
                     {{58, 0}, {GDK_KEY_comma, GDK_KEY_question}}}};
    const Layout de{"de qwertz", {{{10, 0}, {GDK_KEY_1, GDK_KEY_exclam}}, {{29, 0}, {GDK_KEY_z, GDK_KEY_Z}},
                                  {{52, 0}, {GDK_KEY_y, GDK_KEY_Y}}}};
    const Layout ru{"ru with us as second group",
                    {{{10, 0}, {GDK_KEY_1, GDK_KEY_exclam}},
                     {{24, 0}, {GDK_KEY_Cyrillic_shorti, GDK_KEY_Cyrillic_SHORTI}},
                     {{24, 1}, {GDK_KEY_q, GDK_KEY_Q}}}};
    // Another keycode set: the number row is known only by its Shift level.
    const Layout odd{"azerty with other keycodes", {{{110, 0}, {GDK_KEY_ampersand, GDK_KEY_1}},
                                                    {{119, 0}, {GDK_KEY_agrave, GDK_KEY_0}},
                                                    {{113, 0}, {GDK_KEY_apostrophe, GDK_KEY_4}},
                                                    {{124, 0}, {GDK_KEY_a, GDK_KEY_A}},
                                                    {{147, 0}, {GDK_KEY_m, GDK_KEY_percent}}}};
    const struct {
        const Layout* layout;
        int keycode;
        int group;
        guint event_keyval;  // what the key gave with the modifiers held at the press
        // The single code expected; each case also asserts a count of 1.
        int vk;
    } cases[] = {
        {&us, 10, 0, GDK_KEY_1, '1'},         {&us, 19, 0, GDK_KEY_parenright, '0'},
        {&us, 24, 0, GDK_KEY_Q, 'Q'},         {&us, 47, 0, GDK_KEY_semicolon, 186},
        {&fr, 10, 0, GDK_KEY_ampersand, '1'}, {&fr, 11, 0, GDK_KEY_eacute, '2'},
        {&fr, 12, 0, GDK_KEY_quotedbl, '3'},  {&fr, 13, 0, GDK_KEY_apostrophe, '4'},
        {&fr, 15, 0, GDK_KEY_minus, '6'},     {&fr, 18, 0, GDK_KEY_9, '9'},
        {&fr, 19, 0, GDK_KEY_agrave, '0'},    {&fr, 24, 0, GDK_KEY_a, 'A'},
        {&fr, 38, 0, GDK_KEY_Q, 'Q'},         {&fr, 47, 0, GDK_KEY_m, 'M'},
        {&fr, 58, 0, GDK_KEY_comma, 188},     {&de, 10, 0, GDK_KEY_exclam, '1'},
        {&de, 29, 0, GDK_KEY_z, 'Z'},         {&de, 52, 0, GDK_KEY_Y, 'Y'},
        {&ru, 10, 0, GDK_KEY_1, '1'},         {&ru, 24, 0, GDK_KEY_Cyrillic_shorti, 'Q'},
        {&odd, 110, 0, GDK_KEY_ampersand, '1'}, {&odd, 119, 0, GDK_KEY_0, '0'},
        {&odd, 113, 0, GDK_KEY_apostrophe, '4'}, {&odd, 124, 0, GDK_KEY_a, 'A'},
        {&odd, 147, 0, GDK_KEY_m, 'M'},  // a letter keeps its code whatever its Shift level gives
        {&fr, 87, 0, GDK_KEY_KP_1, 97},       {&fr, 87, 0, GDK_KEY_KP_End, 35},  // keypad: NumLock decides
    };
    for (const auto& c : cases) {
        const Layout& layout = *c.layout;
        // Captures the current layout by reference; it lives only for this iteration, as the
        // layout does.
        const kqp::KeyLevelLookup lookup = [&layout](guint16 keycode, gint group, bool shifted) {
            return layout.at(keycode, group, shifted);
        };
        const kqp::VkCodes codes =
            kqp::vk_codes_for_key(lookup, static_cast<guint16>(c.keycode), c.group, c.event_keyval);
        EXPECT_EQ(codes.count, 1) << layout.name << " keycode " << c.keycode;
        EXPECT_EQ(codes.vk[0], c.vk) << layout.name << " keycode " << c.keycode;
    }
}

// Toolkit events as the window's handlers pass them on.
class KeyEvents : public KeyState {
protected:
    // The base SetUp runs first, so key state is cleared even when the test is then skipped for
    // lack of a display.
    void SetUp() override {
        KeyState::SetUp();
        if (!kqp::gui_available()) GTEST_SKIP() << "no display";
        keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    }

    // Hardware keycode of the key that gives `keyval` at level 0, or -1.
    int keycode_of(guint keyval) {
        // GDK allocates the entry array; it is freed with g_free only when the lookup succeeds,
        // and a missing keyval leaves code at -1.
        GdkKeymapKey* keys = nullptr;
        gint n = 0;
        int code = -1;
        // Only level-0 entries count and the first one wins, so the keycode found is the one that
        // gives keyval unshifted.
        if (gdk_keymap_get_entries_for_keyval(keymap, keyval, &keys, &n)) {
            for (gint i = 0; i < n && code < 0; ++i)
                if (keys[i].level == 0) code = static_cast<int>(keys[i].keycode);
            g_free(keys);
        }
        return code;
    }

    // Zero-initializes the event and sets only its type, hardware keycode, key value and modifier
    // state.
    static GdkEventKey key_event(GdkEventType type, int keycode, guint keyval, guint state) {
        GdkEventKey e{};
        e.type = type;
        e.hardware_keycode = static_cast<guint16>(keycode);
        e.keyval = keyval;
        e.state = state;
        return e;
    }

    // Set in SetUp, after the display check, from the default display.
    GdkKeymap* keymap = nullptr;
};

// The press carries Shift and the key value Z, yet code 90 must be held; the release comes with z,
// and key_down must still read false afterwards.
TEST_F(KeyEvents, ShiftedLetterCountsAsItsKeyAndReleaseMatchesByKeycode) {
    const int z = keycode_of(GDK_KEY_z);
    ASSERT_GE(z, 0);
    GdkEventKey press = key_event(GDK_KEY_PRESS, z, GDK_KEY_Z, GDK_SHIFT_MASK);
    kqp::record_key_event(&press);
    kqp::end_key_poll();
    EXPECT_TRUE(kqp::key_down(90));
    // The release arrives without Shift: still the same key.
    GdkEventKey release = key_event(GDK_KEY_RELEASE, z, GDK_KEY_z, 0);
    kqp::record_key_event(&release);
    EXPECT_FALSE(kqp::key_down(90));
}

// Each press carries the shifted key value with Shift held, yet the code comes from the base
// level: percent on the 5 key gives 53, and ISO_Left_Tab gives 9.
TEST_F(KeyEvents, ShiftedDigitAndTabUseTheBaseLevel) {
    const struct {
        guint base;
        guint shifted;
        int vk;
    } cases[] = {{GDK_KEY_5, GDK_KEY_percent, 53}, {GDK_KEY_Tab, GDK_KEY_ISO_Left_Tab, 9},
                 {GDK_KEY_F5, GDK_KEY_F5, 116}, {GDK_KEY_BackSpace, GDK_KEY_BackSpace, 8}};
    for (const auto& c : cases) {
        // The key is looked up by its base value, so a keymap lacking that value fails the
        // assertion rather than testing some other key.
        const int code = keycode_of(c.base);
        ASSERT_GE(code, 0) << c.base;
        GdkEventKey press = key_event(GDK_KEY_PRESS, code, c.shifted, GDK_SHIFT_MASK);
        EXPECT_EQ(kqp::vk_codes_for_key_event(&press).vk[0], c.vk);
    }
}

// One keypad keycode with two key values: KP_7 must give 103 and KP_Home must give 36, so the
// event's value chooses between the digit and the navigation code.
TEST_F(KeyEvents, KeypadFollowsTheEventValue) {
    const int kp7 = keycode_of(GDK_KEY_KP_Home);
    ASSERT_GE(kp7, 0);
    GdkEventKey numbers = key_event(GDK_KEY_PRESS, kp7, GDK_KEY_KP_7, GDK_MOD2_MASK);
    EXPECT_EQ(kqp::vk_codes_for_key_event(&numbers).vk[0], 103);
    GdkEventKey nav = key_event(GDK_KEY_PRESS, kp7, GDK_KEY_KP_Home, 0);
    EXPECT_EQ(kqp::vk_codes_for_key_event(&nav).vk[0], 36);
}

TEST_F(KeyEvents, ButtonEventsAndDoubleClickEvents) {
    GdkEventButton e{};
    e.type = GDK_BUTTON_PRESS;
    e.button = 3;
    kqp::record_button_event(&e);
    kqp::end_key_poll();
    // As with keys, a button held over a poll reads down, and its later release acts at once.
    EXPECT_TRUE(kqp::key_down(2));
    e.type = GDK_2BUTTON_PRESS;  // the toolkit's extra double-click event changes nothing
    kqp::record_button_event(&e);
    e.type = GDK_BUTTON_RELEASE;
    kqp::record_button_event(&e);
    EXPECT_FALSE(kqp::key_down(2));
    // Null events are passed so that both recorders are seen to return without crashing.
    kqp::record_button_event(nullptr);
    kqp::record_key_event(nullptr);
}

}  // namespace
