// The map navigator over a scripted probe and scripted input frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/console.h"
#include "fake_probe.h"
#include "nav/map_navigator.h"
#include "nav_fixtures.h"

namespace {

using namespace navtest::keys;
using navtest::pointer_at;

// show() writes the context id into ewram at this address minus the 0x02000000 base, and each
// context's single predicate compares this byte against its value, so show(id) selects a context
// only when the id's numeric value equals that predicate value.
constexpr uint32_t kContextAddr = 0x02000100;
// cursor() writes the tile column and row as single bytes into iwram_bytes at these addresses
// minus the 0x03000000 base.
constexpr uint32_t kCursorX = 0x03000200, kCursorY = 0x03000202;
// scroll() writes the horizontal value at the given register and the vertical value two bytes
// above it, so passing kBg2Hofs also sets kBg2Vofs.
constexpr uint32_t kBg0Hofs = 0x04000010, kBg2Hofs = 0x04000018, kBg2Vofs = 0x0400001A;

// Builds a context that is recognised by one byte at kContextAddr. The fixture uses the values 1
// and 2 for the map and the list menu, and show() writes the enum value into that byte.
NavContext context(NavContextId id, uint8_t value) {
    NavContext c;
    c.id = id;
    c.predicates = {{kContextAddr, value}};
    return c;
}

// Sets up a map context whose exact targets read the BG2 scroll and a list menu context whose
// indicator is tile 8 on palette 1, and gives the table both cursor addresses. It starts with the
// map shown and the cursor on tile (3, 3).
class Navigator : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("KQ_NAV_DEBUG");
        // Disables every OAM entry so that no stray sprite can match a signature in the tracker or
        // in fallback mode.
        navtest::blank_oam(probe_);
        NavContext map = context(NavContextId::MapView, 1);
        map.scroll_bg = 2;
        NavContext menu = context(NavContextId::ListMenu, 2);
        // This tile becomes the tracker signature that is imposed when the list menu turns into
        // the current context, and the signature test checks sig_tile 8.
        menu.indicator_tile = 8;
        menu.indicator_palette = 1;
        nav_.table.sha1 = "x";
        nav_.table.contexts = {map, menu};
        nav_.table.cursor = {kCursorX, kCursorY};
        show(NavContextId::MapView);
        cursor(3, 3);
    }
    void TearDown() override { ::unsetenv("KQ_NAV_DEBUG"); }
    void show(NavContextId id) { probe_.ewram[kContextAddr - 0x02000000] = static_cast<uint8_t>(id); }
    void cursor(int x, int y) {
        probe_.iwram_bytes[kCursorX - 0x03000000] = static_cast<uint8_t>(x);
        probe_.iwram_bytes[kCursorY - 0x03000000] = static_cast<uint8_t>(y);
    }
    void scroll(uint32_t hofs_reg, int h, int v) {
        probe_.io[hofs_reg] = static_cast<uint16_t>(h);
        probe_.io[hofs_reg + 2] = static_cast<uint16_t>(v);
    }
    // Pointer in the middle of tile (tx, ty) of the screen, no scroll.
    static InputFrame on_tile(int tx, int ty, bool moved) { return pointer_at(16 * tx + 8, 16 * ty + 8, moved); }
    // The map context is the first entry of the table, so tests can change its scroll layer,
    // steerable flag or indicator before an update.
    NavContext& map_context() { return nav_.table.contexts[0]; }

    kqtest::FakeProbe probe_;
    // probe_ is declared before nav_, so the probe is constructed before the navigator receives
    // its address.
    MapNavigator nav_{&probe_};
};

// The gate is open when the map context is shown or the map-view flag is set. With the list menu
// shown and no flag, even clicks give no keys, and with no context shown and no flag nothing
// happens either.
TEST_F(Navigator, GateOpensOnTheMapContextOrTheMapViewFlag) {
    struct Case {
        NavContextId shown;
        bool map_view_flag;
        GbaKeys expected;
    };
    const std::vector<Case> cases = {
        {NavContextId::MapView, false, kA | kB | kRight},
        {NavContextId::MapView, true, kA | kB | kRight},
        {NavContextId::ListMenu, false, 0},  // even the clicks give nothing
        {NavContextId::ListMenu, true, kA | kB | kRight},
        {NavContextId::None, false, 0},
        {NavContextId::None, true, kA | kB | kRight},
    };
    for (const Case& c : cases) {
        // Each case gets a new navigator so that arming, steering and the previous context do not
        // carry over. Only the contexts and the cursor addresses are copied in.
        MapNavigator nav(&probe_);
        nav.table.contexts = nav_.table.contexts;
        nav.table.cursor = nav_.table.cursor;
        show(c.shown);
        nav.map_cursor_active = c.map_view_flag;
        InputFrame in = on_tile(3, 3, true);  // the cursor's own tile: the clicks act at once
        in.samples[0].click_left = in.samples[0].click_right = 1;
        // The first pass checks only the click keys and the second pass checks only the steering
        // key. The expected set is masked for each pass.
        EXPECT_EQ(nav.update(in), c.expected & (kA | kB)) << int(c.shown) << " flag " << c.map_view_flag;
        // The pointer moves to tile (8, 3) while the cursor stays on (3, 3), so an open gate
        // steers Right.
        EXPECT_EQ(nav.update(on_tile(8, 3, true)), c.expected & kRight) << int(c.shown) << " flag " << c.map_view_flag;
        EXPECT_EQ(nav.context_id, c.shown);
        // A closed gate also leaves no armed pointer, no held directions and idle steering behind.
        if (c.expected == 0) {
            EXPECT_FALSE(nav.pointer_armed);
            EXPECT_EQ(nav.held_directions, 0);
            EXPECT_EQ(nav.steering.x.phase, SteerPhase::Idle);
        }
    }
}

TEST_F(Navigator, ClosedGateResetsTrackerAndSteering) {
    nav_.tracker.lock_signature(4, 1);
    // The lock taken above must survive until the gate closes. Presetting the previous context
    // means this pass does not treat MapView as a newly shown context.
    nav_.previous_context_id = NavContextId::MapView;  // no context change this pass
    nav_.update(on_tile(8, 3, true));
    ASSERT_EQ(nav_.steering.x.phase, SteerPhase::Pressing);
    ASSERT_TRUE(nav_.tracker.locked);
    // With no context shown and the flag clear, the gate closes, and that pass both returns no
    // keys and unlocks the tracker.
    show(NavContextId::None);
    EXPECT_EQ(nav_.update(on_tile(8, 3, true)), 0);
    EXPECT_FALSE(nav_.tracker.locked);
    EXPECT_EQ(nav_.steering.x.phase, SteerPhase::Idle);
}

// The list menu's indicator signature (tile 8) is locked on the pass where that context first
// becomes current. A pass with the gate closed drops the lock. Setting the flag again in the same
// context does not restore it, and only a switch away and back locks it again.
TEST_F(Navigator, SignatureOfANewContextIsImposedThenDroppedByTheClosedGate) {
    show(NavContextId::ListMenu);
    nav_.map_cursor_active = true;
    nav_.update(InputFrame{});
    EXPECT_TRUE(nav_.tracker.locked);
    EXPECT_EQ(nav_.tracker.sig_tile, 8);
    // Same context without the flag: the gate resets the tracker, and the signature is not
    // imposed again until the context changes.
    nav_.map_cursor_active = false;
    nav_.update(InputFrame{});
    EXPECT_FALSE(nav_.tracker.locked);
    nav_.map_cursor_active = true;
    nav_.update(InputFrame{});
    EXPECT_FALSE(nav_.tracker.locked);
    show(NavContextId::MapView);
    nav_.update(InputFrame{});
    show(NavContextId::ListMenu);
    nav_.update(InputFrame{});
    EXPECT_TRUE(nav_.tracker.locked);
}

// A pointer sample arms the steering only when it is present, inside the picture and marked as
// moved. It then stays armed while it keeps still, until it leaves the picture, the D-pad is held,
// or no usable sample arrives.
TEST_F(Navigator, PointerArmsOnlyAfterMovingInside) {
    struct Step {
        const char* what;
        InputFrame input;
        bool armed_after;
        bool steers;  // Right from cursor column 3 toward column 8
    };
    // This sample is marked present but not inside, which counts as leaving the picture and
    // disarms the pointer.
    InputFrame outside;
    outside.sample_count = 1;
    outside.samples[0].present = 1;
    // Holding the D-pad with a still pointer disarms it. If the pointer moves while the D-pad is
    // held, it is armed but does not steer on that pass.
    InputFrame dpad = on_tile(8, 3, false);
    dpad.dpad_held = kDown;
    InputFrame dpad_moving = on_tile(8, 3, true);
    dpad_moving.dpad_held = kDown;
    InputFrame absent = on_tile(8, 3, true);
    absent.samples[0].present = 0;  // written entries must be marked present
    // The first entry is not marked present, so the navigator has to skip it and use the moved
    // sample in the second entry.
    InputFrame second = on_tile(0, 0, false);
    second.sample_count = 2;
    second.samples[0].present = 0;
    second.samples[1] = on_tile(8, 3, true).samples[0];
    const std::vector<Step> steps = {
        {"inside, not moved", on_tile(8, 3, false), false, false},
        {"moved inside", on_tile(8, 3, true), true, true},
        {"still there", on_tile(8, 3, false), true, true},
        {"left the picture", outside, false, false},
        {"back, not moved", on_tile(8, 3, false), false, false},
        {"moved again", on_tile(8, 3, true), true, true},
        {"D-pad held, pointer still", dpad, false, false},
        {"not moved after the D-pad", on_tile(8, 3, false), false, false},
        {"D-pad held while the pointer moves", dpad_moving, true, false},
        {"no sample", InputFrame{}, false, false},
        {"only unmarked samples", absent, false, false},
        {"first present sample is the second", second, true, true},
    };
    for (const Step& s : steps) {
        nav_.steering.reset();  // each step starts a fresh press
        const GbaKeys keys = nav_.update(s.input);
        EXPECT_EQ(nav_.pointer_armed, s.armed_after) << s.what;
        EXPECT_EQ((keys & kRight) != 0, s.steers) << s.what;
    }
}

// With steering turned off, only the mouse rules give keys. Clicks map to A and B. A middle drag
// of at least 2 pixels on an axis presses the opposite direction (dx -3 gives Right, dx 2 with dy
// -2 gives Left and Down), while a drag of 1 gives nothing. A left-button drag works only for a
// sample whose present value is 2. Edges fire at x 1 or less, x 238 or more, y 1 or less and y 158
// or more, but not while the middle or left button is held.
TEST_F(Navigator, ClickDragAndEdgeKeys) {
    map_context().steerable = false;  // only the mouse rules give keys
    struct Case {
        const char* what;
        uint8_t present;
        int x, y;
        uint8_t held_left, held_middle;
        int dx, dy;
        uint8_t click_left, click_right;
        GbaKeys expected;
    };
    const std::vector<Case> cases = {
        {"plain pointer", 1, 120, 80, 0, 0, 0, 0, 0, 0, 0},
        {"left click", 1, 120, 80, 0, 0, 0, 0, 1, 0, kA},
        {"right click", 1, 120, 80, 0, 0, 0, 0, 0, 1, kB},
        {"both clicks", 1, 120, 80, 0, 0, 0, 0, 1, 1, kA | kB},
        {"middle drag left", 1, 120, 80, 0, 1, -3, 0, 0, 0, kRight},
        {"middle drag by one", 1, 120, 80, 0, 1, -1, 1, 0, 0, 0},
        {"middle drag right and up", 1, 120, 80, 0, 1, 2, -2, 0, 0, kLeft | kDown},
        {"middle drag down", 1, 120, 80, 0, 1, 0, 4, 0, 0, kUp},
        {"left drag of a touch sample", 2, 120, 80, 1, 0, 0, 4, 0, 0, kUp},
        {"left drag of a mouse sample", 1, 120, 80, 1, 0, 0, 4, 0, 0, 0},
        {"left edge", 1, 1, 80, 0, 0, 0, 0, 0, 0, kLeft},
        {"left edge, x 2", 1, 2, 80, 0, 0, 0, 0, 0, 0, 0},
        {"right edge", 1, 238, 80, 0, 0, 0, 0, 0, 0, kRight},
        {"right edge, x 237", 1, 237, 80, 0, 0, 0, 0, 0, 0, 0},
        {"top edge", 1, 120, 1, 0, 0, 0, 0, 0, 0, kUp},
        {"bottom edge", 1, 120, 158, 0, 0, 0, 0, 0, 0, kDown},
        {"bottom edge, y 157", 1, 120, 157, 0, 0, 0, 0, 0, 0, 0},
        {"corner", 1, 0, 159, 0, 0, 0, 0, 0, 0, kLeft | kDown},
        {"edge with the middle button", 1, 1, 80, 0, 1, 0, 0, 0, 0, 0},
        {"edge with the left button", 1, 1, 80, 1, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        InputFrame in = pointer_at(c.x, c.y, false);
        MouseSample& s = in.samples[0];
        s.present = c.present;
        s.held_left = c.held_left;
        s.held_middle = c.held_middle;
        s.dx = c.dx;
        s.dy = c.dy;
        s.click_left = c.click_left;
        s.click_right = c.click_right;
        EXPECT_EQ(nav_.update(in), c.expected) << c.what;
        // Holding the D-pad must leave the mouse-rule keys unchanged, which is why every case is
        // run a second time.
        in.dpad_held = kUp;  // the player's own D-pad does not stop the mouse rules
        EXPECT_EQ(nav_.update(in), c.expected) << c.what << " with the D-pad held";
    }
    // When the sample is marked outside the picture, the middle drag (dx -5) and the edge at x 1
    // are both ignored, and only the click gives a key.
    InputFrame outside = pointer_at(1, 80, false);
    outside.samples[0].inside = 0;
    outside.samples[0].click_left = 1;
    outside.samples[0].held_middle = 1;
    outside.samples[0].dx = -5;
    EXPECT_EQ(nav_.update(outside), kA) << "outside the picture only the click request stays";
}

// The target tile is (pointer + layer scroll) / 16 on each axis. For example, 23 + 8 = 31 gives
// tile 1 and 7 + 8 = 15 gives tile 0. With the vertical scroll, 150 + 100 = 250 gives row 15. With
// no layer given, BG2 is read: 2 + 32 = 34 gives tile 2 and 2 + 16 = 18 gives tile 1. With BG0, 2
// + 48 = 50 gives tile 3.
TEST_F(Navigator, ExactTargetsFollowTheScroll) {
    struct Case {
        const char* what;
        int scroll_bg;
        uint32_t scroll_reg;
        int hofs, vofs;
        int px, py;
        int tx, ty;
    };
    const std::vector<Case> cases = {
        {"BG2 scrolled by 8", 2, kBg2Hofs, 8, 0, 23, 40, 1, 2},
        {"just short of the next tile", 2, kBg2Hofs, 8, 0, 7, 40, 0, 2},
        {"first pixel of the next tile", 2, kBg2Hofs, 8, 0, 8, 40, 1, 2},
        {"vertical scroll", 2, kBg2Hofs, 0, 100, 2, 150, 0, 15},
        {"no layer given: BG2", -1, kBg2Hofs, 32, 16, 2, 2, 2, 1},
        {"BG0 given", 0, kBg0Hofs, 48, 0, 2, 2, 3, 0},
    };
    for (const Case& c : cases) {
        // Clears every register so that only the layer named by the case has a non-zero scroll.
        probe_.io.clear();
        scroll(c.scroll_reg, c.hofs, c.vofs);
        map_context().scroll_bg = c.scroll_bg;
        cursor(30, 30);  // far away, so the nudge plan records the target tile
        nav_.update(pointer_at(c.px, c.py, true));
        EXPECT_EQ(nav_.nudge_goal_x, c.tx) << c.what;
        EXPECT_EQ(nav_.nudge_goal_y, c.ty) << c.what;
    }
}

// The cases fit 4 x d - 1 steps for the tile distance d = |dx| + |dy|, except that a distance of
// one gets no plan. For example, (3, 3) to (5, 4) is d 3, giving 11 steps, and (0, 0) to (14, 9)
// is d 23, giving 91. From (30, 30) the distance is 37 and the plan stops at 100 rather than 147.
TEST_F(Navigator, NudgePlanSize) {
    struct Case {
        int cx, cy, tx, ty;
        int steps;
    };
    const std::vector<Case> cases = {{3, 3, 5, 4, 11}, {3, 3, 3, 4, 0}, {3, 3, 3, 5, 7}, {0, 0, 14, 9, 91},
                                     {30, 30, 14, 9, 100}, {3, 3, 3, 3, 0}};
    for (const Case& c : cases) {
        cursor(c.cx, c.cy);
        nav_.update(on_tile(c.tx, c.ty, true));
        EXPECT_EQ(nav_.nudge_steps, c.steps) << c.cx << "," << c.cy << " -> " << c.tx << "," << c.ty;
        EXPECT_EQ(nav_.nudge_last_valid, c.steps > 0);
    }
    cursor(3, 3);
    nav_.update(on_tile(5, 4, true));
    // The pointer is still but was armed by the move on the previous pass, so the plan is rebuilt
    // with the same size.
    nav_.update(on_tile(5, 4, false));
    EXPECT_EQ(nav_.nudge_steps, 11) << "armed by the earlier motion";
    nav_.update(InputFrame{});
    EXPECT_EQ(nav_.nudge_steps, 0) << "no pointer, no plan";
    map_context().steerable = false;
    nav_.update(on_tile(5, 4, true));
    EXPECT_EQ(nav_.nudge_steps, 0) << "not steerable";
    map_context().steerable = true;
    // Clearing the cursor addresses puts the navigator in fallback mode, where no nudge plan is
    // made.
    nav_.table.cursor = {};
    nav_.update(on_tile(5, 4, true));
    EXPECT_EQ(nav_.nudge_steps, 0) << "fallback mode";
}

// Each fourth call to nudge_step presses one key, and Right comes before Down. The cursor is moved
// between presses to stand in for the game following them.
TEST_F(Navigator, NudgeStepPressesOncePerFourFramesWhileTheCursorFollows) {
    cursor(3, 3);
    nav_.update(on_tile(5, 4, true));
    ASSERT_EQ(nav_.nudge_steps, 11);
    std::string pattern;
    auto run = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            const GbaKeys k = nav_.nudge_step();
            pattern += k == kRight ? 'R' : k == kDown ? 'D' : k == 0 ? '.' : '?';
        }
    };
    cursor(4, 3);  // moved meanwhile (by the steering)
    run(4);
    cursor(5, 3);
    run(4);
    cursor(5, 4);
    run(3);
    // d presses use 4 x d - 1 steps: the plan ends two frames after its last press.
    EXPECT_EQ(pattern, "...R...D...");
    EXPECT_EQ(nav_.nudge_steps, 0);
    EXPECT_EQ(nav_.nudge_key, kDown);

    // A cursor already at the goal ends the plan at the next press.
    cursor(3, 3);
    nav_.update(on_tile(6, 4, true));
    ASSERT_EQ(nav_.nudge_steps, 15);
    cursor(6, 4);
    pattern.clear();
    run(3);
    // The three quiet calls each use one step, so 15 becomes 12. The next call is a press frame,
    // and with the cursor already on (6, 4) it ends the plan instead.
    EXPECT_EQ(nav_.nudge_steps, 12);
    run(1);
    EXPECT_EQ(nav_.nudge_steps, 0) << "goal reached";

    // A cursor that does not follow ends the plan at the next press.
    cursor(5, 4);
    // The plan runs from (5, 4) to (8, 3). After the first Right the cursor stays on (4, 3), so
    // the second press is refused and the plan is dropped.
    nav_.update(on_tile(8, 3, true));
    cursor(4, 3);
    pattern.clear();
    run(4);
    run(4);
    EXPECT_EQ(pattern, "...R....");
    EXPECT_EQ(nav_.nudge_steps, 0);

    nav_.update(on_tile(8, 3, true));
    // Without OAM, nudge_step gives no key and also clears the plan.
    probe_.has_oam = false;
    EXPECT_EQ(nav_.nudge_step(), 0);
    EXPECT_EQ(nav_.nudge_steps, 0) << "no backend memory";
}

// Without cursor addresses, the navigator steers the sprite that matches the indicator (tile 4,
// palette 1, 16x16 at (100, 60)), using its centre (108, 68). When a scroll layer is given, its
// horizontal scroll is added: 108 + 5 = 113. With layer -1 the centre stays 108, unlike exact
// mode, where -1 reads BG2.
TEST_F(Navigator, FallbackModeSteersTheLearnedSprite) {
    nav_.table.cursor = {};
    map_context().indicator_tile = 4;
    map_context().indicator_palette = 1;
    navtest::put_sprite(probe_, 0, 100, 60, 4, 1);
    struct Case {
        int scroll_bg;
        int expected_position;
    };
    for (const Case& c : {Case{2, 113}, Case{-1, 108}}) {
        // A new navigator sees MapView as newly shown on its first update, so the indicator
        // signature is locked and the sprite is found on that same pass.
        MapNavigator nav(&probe_);
        nav.table.contexts = nav_.table.contexts;
        nav.table.contexts[0].scroll_bg = c.scroll_bg;
        scroll(kBg2Hofs, 5, 0);
        EXPECT_EQ(nav.update(pointer_at(200, 68, true)), kRight);
        EXPECT_TRUE(nav.last_match.found);
        EXPECT_EQ(nav.steering.x.press_position, c.expected_position);
        EXPECT_EQ(nav.steering.y.phase, SteerPhase::Idle) << "68 - 68 is inside the deadband";
    }
}

// held_directions keeps only the direction bits: the Up from the D-pad plus the Left from the edge
// rule. The A bit mixed into dpad_held is dropped.
TEST_F(Navigator, HeldDirectionsFeedTheTracker) {
    map_context().steerable = false;
    InputFrame in = pointer_at(1, 80, false);  // edge: Left
    in.dpad_held = kUp | 0x001;
    nav_.update(in);
    EXPECT_EQ(nav_.held_directions, kLeft | kUp);
}

// When the backend has no WRAM, the update still counts the frame but returns no keys, even for a
// click on the target tile. A navigator with no probe gives no keys from either entry point.
TEST_F(Navigator, UnavailableBackendReturnsNothing) {
    probe_.has_wram = false;
    InputFrame in = on_tile(8, 3, true);
    in.samples[0].click_left = 1;
    EXPECT_EQ(nav_.update(in), 0);
    EXPECT_EQ(nav_.frame, 1u);
    MapNavigator no_backend(nullptr);
    EXPECT_EQ(no_backend.update(in), 0);
    EXPECT_EQ(no_backend.nudge_step(), 0);
}

// reset clears every per-pass and per-pointer field. It keeps the context table, the frame counter
// (2 after two updates) and the fact that the environment was already read. An OAM index of 128
// means no entry.
TEST_F(Navigator, ResetKeepsTheTableAndTheFrameCount) {
    nav_.map_cursor_active = true;
    // The move from cursor tile (3, 3) to (8, 3) arms the pointer and makes a nudge plan, so the
    // reset has something to clear.
    nav_.update(on_tile(8, 3, true));
    nav_.update(on_tile(8, 3, true));
    ASSERT_TRUE(nav_.pointer_armed);
    ASSERT_GT(nav_.nudge_steps, 0);
    nav_.reset();
    EXPECT_FALSE(nav_.pointer_armed);
    EXPECT_FALSE(nav_.map_cursor_active);
    EXPECT_EQ(nav_.context_id, NavContextId::None);
    EXPECT_EQ(nav_.previous_context_id, NavContextId::None);
    EXPECT_EQ(nav_.nudge_steps, 0);
    EXPECT_FALSE(nav_.nudge_last_valid);
    EXPECT_EQ(nav_.steering.x.phase, SteerPhase::Idle);
    EXPECT_FALSE(nav_.tracker.has_snapshot);
    EXPECT_FALSE(nav_.last_match.found);
    EXPECT_EQ(nav_.last_match.oam_index, 128u);
    EXPECT_EQ(nav_.frame, 2u);
    EXPECT_TRUE(nav_.env_read);
    EXPECT_EQ(nav_.table.contexts.size(), 2u);
    EXPECT_EQ(nav_.table.cursor.x_addr, kCursorX);
}

// Update calls (1-based) that printed a debug line.
std::vector<int> debug_calls(MapNavigator& nav, int calls, const char* env_value, const char* later_value = nullptr) {
    // An unset variable is the null case, and the loop expects it to print nothing.
    if (env_value) ::setenv("KQ_NAV_DEBUG", env_value, 1);
    else ::unsetenv("KQ_NAV_DEBUG");
    std::vector<int> printed;
    for (int i = 1; i <= calls; ++i) {
        kq::ConsoleCapture capture;
        nav.update(InputFrame{});
        // The variable is changed only after the first call. Cases that give a different later
        // value show whether the navigator reads it again.
        if (i == 1 && later_value) ::setenv("KQ_NAV_DEBUG", later_value, 1);
        // rfind with position 0 tests for a prefix. A line counts only when it starts with this
        // call's frame number, and any other output fails the test.
        if (capture.out().rfind("[nav-debug] frame=" + std::to_string(i) + " ", 0) == 0) printed.push_back(i);
        else EXPECT_EQ(capture.out(), "") << "call " << i;
    }
    return printed;
}

// Only the exact value "1" turns on output, and it is read once, at the first update. As a result,
// "1" followed by "0" keeps printing and "0" followed by "1" never prints. A line is printed on
// calls 1, 61 and 121, which means every 60 frames starting at frame 1.
TEST_F(Navigator, DebugLineEverySixtyCallsOnlyForExactlyOne) {
    const std::vector<int> every60 = {1, 61, 121};
    struct Case {
        const char* value;
        const char* later;
        std::vector<int> printed;
    };
    const std::vector<Case> cases = {
        {"1", nullptr, every60}, {"01", nullptr, {}},  {"true", nullptr, {}}, {"1 ", nullptr, {}},
        {nullptr, nullptr, {}},  {"1", "0", every60},  {"0", "1", {}},
    };
    for (const Case& c : cases) {
        MapNavigator nav(&probe_);
        nav.table.contexts = nav_.table.contexts;
        EXPECT_EQ(debug_calls(nav, 130, c.value, c.later), c.printed)
            << (c.value ? c.value : "(unset)") << " then " << (c.later ? c.later : "-");
    }
    MapNavigator unavailable(&probe_);
    // OAM is removed after the navigator is built. Its updates then print the backend-unavailable
    // line on the same 60-frame schedule, with backend_set=1 because a probe is set.
    probe_.has_oam = false;
    EXPECT_EQ(debug_calls(unavailable, 61, "1"), (std::vector<int>{1, 61}));
    kq::ConsoleCapture capture;
    MapNavigator none(nullptr);
    none.update(InputFrame{});
    EXPECT_EQ(capture.out(), "[nav-debug] frame=1 backend unavailable (backend_set=0)\n");
    capture.clear();
    // Setting the counter to 120 makes the next update frame 121, which is a printing frame.
    unavailable.frame = 120;
    unavailable.update(InputFrame{});
    EXPECT_EQ(capture.out(), "[nav-debug] frame=121 backend unavailable (backend_set=1)\n");
}

// The scroll moves pointer (100, 40) to (108, 56), which is tile (6, 3). The cursor tile (3, 3) is
// shown as indicator (48, 48) and the target as (96, 48), so the x error is 96 - 48 = 48 and
// steering presses Right (keys=0x10). The right click is held back because the cursor is not on
// tile (6, 3) yet.
TEST_F(Navigator, DebugLineShowsThePass) {
    ::setenv("KQ_NAV_DEBUG", "1", 1);
    scroll(kBg2Hofs, 8, 16);
    cursor(3, 3);
    InputFrame in = pointer_at(100, 40, true);  // tile (6, 3) with the scroll
    in.samples[0].click_right = 1;  // waits for the cursor to get there
    kq::ConsoleCapture capture;
    nav_.update(in);
    EXPECT_EQ(capture.out(),
              "[nav-debug] frame=1 ctx=MapView mode=exact locked=0 sig(tile=-1,pal=-1) oam_index=128 size=8x8"
              " cursor_tile(found=1,x=3,y=3) target_tile(x=6,y=3) scroll(x=8,y=16)"
              " indicator(found=1,x=48,y=48) target(armed=1,x=96,y=48) error(x=48,y=0)"
              " steerable=1 keys=0x10 phase(x=Pressing,y=Idle)\n");

    // With no cursor addresses in the table this navigator runs in oam-fallback mode. Its
    // signature has only palette 1, so entry 7 matches and the indicator is the sprite centre
    // (108, 68). With no armed target, the error is 0 minus the centre.
    MapNavigator fallback(&probe_);
    fallback.table.contexts = {context(NavContextId::MapView, 1)};
    fallback.table.contexts[0].indicator_palette = 1;
    navtest::put_sprite(probe_, 7, 100, 60, 4, 1);
    capture.clear();
    fallback.update(InputFrame{});
    EXPECT_EQ(capture.out(),
              "[nav-debug] frame=1 ctx=MapView mode=oam-fallback locked=1 sig(tile=-1,pal=1) oam_index=7 size=16x16"
              " cursor_tile(found=0,x=0,y=0) target_tile(x=0,y=0) scroll(x=0,y=0)"
              " indicator(found=1,x=108,y=68) target(armed=0,x=0,y=0) error(x=-108,y=-68)"
              " steerable=1 keys=0x0 phase(x=Idle,y=Idle)\n");
}

}  // namespace

namespace {

using namespace navtest::keys;
using navtest::pointer_at;

// Reuses the Navigator fixture for tests of what the pointer asks for over several passes.
class PointerIntent : public Navigator {};

// The tile under a still pointer is fixed when it moves: scrolling under it changes nothing.
TEST_F(PointerIntent, StillPointerKeepsItsMapTileWhileTheMapScrolls) {
    // The pointer at (225, 100) maps to tile (14, 6), which is already the cursor tile. After the
    // scroll, a still pointer keeps that tile and gives no keys. A one-pixel move recomputes the
    // tile: (224 + 16) / 16 is 15, (224 + 32) / 16 is 16 and (100 + 16) / 16 is 7.
    struct Case {
        const char* what;
        int hofs_after, vofs_after;
    };
    const std::vector<Case> cases = {
        {"scrolled right by a tile", 16, 0},
        {"scrolled right by two tiles", 32, 0},
        {"scrolled down by a tile", 0, 16},
    };
    for (const Case& c : cases) {
        MapNavigator nav(&probe_);
        nav.table.contexts = nav_.table.contexts;
        nav.table.cursor = nav_.table.cursor;
        // Clears the scroll from the previous case, so the first update reads the pointer without
        // scroll.
        probe_.io.clear();
        cursor(14, 6);
        nav.update(pointer_at(225, 100, true));  // tile (14, 6) with no scroll
        scroll(kBg2Hofs, c.hofs_after, c.vofs_after);
        GbaKeys all = 0;
        for (int i = 0; i < 20; ++i) all |= nav.update(pointer_at(225, 100, false));
        EXPECT_EQ(all, 0) << c.what;
        // A move takes the new scroll into account.
        const GbaKeys moved = nav.update(pointer_at(224, 100, true));
        EXPECT_EQ(moved, c.hofs_after > 0 ? kRight : kDown) << c.what;
    }
}

// Sprite tracking: a still pointer stops steering once the sprite or the centre pushes have
// nothing further to go for.
TEST_F(PointerIntent, WithoutCursorAddressesAStillPointerStopsSteering) {
    nav_.table.cursor = {};
    struct Case {
        const char* what;
        bool sprite;   // a locked cursor sprite that never moves on screen (the map scrolls instead)
        int x, y;
        GbaKeys key;
        int max_presses;
    };
    const std::vector<Case> cases = {
        {"no sprite, pointer left of the centre", false, 60, 80, kLeft, 4},
        {"no sprite, pointer right of the centre", false, 200, 80, kRight, 5},
        {"no sprite, pointer above the centre", false, 120, 10, kUp, 4},
        {"no sprite, pointer at the centre", false, 122, 82, kRight, 0},
        {"sprite that does not follow", true, 200, 68, kRight, 8},
    };
    for (const Case& c : cases) {
        MapNavigator nav(&probe_);
        nav.table.contexts = nav_.table.contexts;
        nav.table.cursor = nav_.table.cursor;
        // All cases share the probe, so the sprite from an earlier case is cleared here.
        navtest::blank_oam(probe_);
        if (c.sprite) {
            nav.table.contexts[0].indicator_tile = 4;
            nav.table.contexts[0].indicator_palette = 1;
            // The context's indicator signature is locked on the first update, so this sprite is
            // tracked from the start without any learning.
            navtest::put_sprite(probe_, 0, 100, 60, 4, 1);
        }
        int presses = 0;
        nav.update(pointer_at(c.x, c.y, true));
        for (int i = 0; i < 600; ++i)
            if (nav.update(pointer_at(c.x, c.y, false)) & c.key) ++presses;
        EXPECT_LE(presses, c.max_presses) << c.what;
        EXPECT_EQ(nav.pointer_armed, !c.sprite) << c.what << ": a sprite found later may still walk";
        // Moving again starts over.
        GbaKeys again = nav.update(pointer_at(c.x + 1, c.y, true));
        for (int i = 0; i < 10; ++i) again |= nav.update(pointer_at(c.x + 1, c.y, false));
        EXPECT_EQ((again & c.key) != 0, c.max_presses > 0) << c.what;
    }
}

// A click acts on the tile under the pointer: made while the cursor walks, it waits for it.
TEST_F(PointerIntent, ClickWaitsForTheCursorToReachTheClickedTile) {
    struct Case {
        const char* what;
        bool right;
        bool steerable;
        int arrive_after;  // passes until the cursor stands on the tile; -1 never
        int pressed_at;    // pass that gives the click's key; -1 none
    };
    const std::vector<Case> cases = {
        {"on the cursor's tile: at once", false, true, 0, 0},
        {"left click while walking", false, true, 10, 10},
        {"right click while walking", true, true, 5, 5},
        {"arrives within the second", false, true, 59, 59},
        {"never arrives: given up", false, true, -1, -1},
        {"too late: given up", false, true, 61, -1},
        {"not steerable: at once", false, false, 10, 0},
    };
    for (const Case& c : cases) {
        MapNavigator nav(&probe_);
        nav.table.contexts = nav_.table.contexts;
        nav.table.cursor = nav_.table.cursor;
        nav.table.contexts[0].steerable = c.steerable;
        // With arrive_after 0 the cursor already stands on the clicked tile when the click is
        // made. Otherwise it starts five columns to the left.
        cursor(c.arrive_after == 0 ? 8 : 3, 6);
        const GbaKeys key = c.right ? kB : kA;
        int pressed_at = -1;
        for (int p = 0; p < 90; ++p) {
            if (p == c.arrive_after) cursor(8, 6);
            // Only pass 0 is a move, so the click is made on that pass and every later pass is a
            // still pointer.
            InputFrame in = on_tile(8, 6, p == 0);
            if (p == 0) (c.right ? in.samples[0].click_right : in.samples[0].click_left) = 1;
            const GbaKeys keys = nav.update(in);
            if (keys & key) {
                EXPECT_EQ(pressed_at, -1) << c.what << ": pressed twice";
                pressed_at = p;
            }
        }
        EXPECT_EQ(pressed_at, c.pressed_at) << c.what;
    }
}

// A middle drag pans: no steering toward the moving pointer, and none after it is let go.
TEST_F(PointerIntent, MiddleDragPausesSteering) {
    cursor(8, 5);
    GbaKeys during = 0;
    for (int x = 140; x > 100; x -= 2) {
        InputFrame in = pointer_at(x, 88, true);
        in.samples[0].held_middle = 1;
        in.samples[0].dx = -2;
        during |= nav_.update(in);
    }
    EXPECT_EQ(during, kRight) << "only the pan";
    EXPECT_FALSE(nav_.pointer_armed);
    GbaKeys after = 0;
    for (int i = 0; i < 60; ++i) after |= nav_.update(pointer_at(100, 88, false));
    EXPECT_EQ(after, 0);
    EXPECT_EQ(nav_.update(pointer_at(101, 88, true)), kLeft) << "a move steers again";

    // Resting at the edge scrolls without steering back toward the tile under the pointer.
    cursor(20, 5);
    GbaKeys edge = 0;
    for (int i = 0; i < 60; ++i) edge |= nav_.update(pointer_at(239, 88, i == 0));
    EXPECT_EQ(edge, kRight);
}

}  // namespace
