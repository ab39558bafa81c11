#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "fake_input_devices.h"
#include "shell/input_source.h"

namespace {

constexpr int kCtrl = 17, kBack = 8, kTab = 9;

class PollTest : public ::testing::Test {
protected:
    PollTest() : source(std::make_unique<FakeInputDevices>(dev)) {
        source.bindings = &bindings;
        source.picture = {100, 50, 480, 320};
    }

    InputFrame poll() {
        InputFrame f;
        source.poll(f);
        return f;
    }

    // One pointer sample at client point (x, y) with the given buttons held, `ms` later.
    MouseSample pointer(int32_t x, int32_t y, bool left = false, bool right = false, uint64_t ms = 16) {
        dev.now += ms;
        dev.cursor = {{x, y}};
        dev.keys_down.erase(1);
        dev.keys_down.erase(2);
        if (left) dev.keys_down.insert(1);
        if (right) dev.keys_down.insert(2);
        InputFrame f = poll();
        EXPECT_EQ(f.sample_count, 1u);
        return f.samples[0];
    }

    // Client point at the centre of console pixel (gx, gy) with the 2x picture above.
    static std::pair<int32_t, int32_t> at(int32_t gx, int32_t gy) { return {100 + gx * 2, 50 + gy * 2}; }

    FakeInputState dev;
    InputBindings bindings;
    kq::Win32InputSource source;
};

TEST_F(PollTest, WithoutBindingsNothingIsRead) {
    source.bindings = nullptr;
    dev.keys_down = {90, kBack};
    dev.pad = kqp::PadState{};
    InputFrame f = poll();
    EXPECT_EQ(f.keys, 0);
    EXPECT_EQ(f.hotkeys, 0);
    EXPECT_EQ(dev.pad_reads, 0);
}

TEST_F(PollTest, DefaultKeysPlayTheConsoleKeys) {
    const std::pair<int, GbaKeys> cases[] = {{'Z', 0x001}, {'X', 0x002}, {16, 0x004}, {13, 0x008}, {39, 0x010},
                                             {37, 0x020},  {38, 0x040},  {40, 0x080}, {'E', 0x100}, {'Q', 0x200}};
    for (const auto& [vk, bit] : cases) {
        dev.keys_down = {vk};
        InputFrame f = poll();
        EXPECT_EQ(f.keys, bit) << vk;
        EXPECT_EQ(f.dpad_held, bit & 0xF0) << vk;
        EXPECT_EQ(f.hotkeys, 0) << vk;
    }
}

TEST_F(PollTest, UnboundRowIgnoresKeyZero) {
    bindings.keys[0].virtual_key = 0;
    dev.keys_down = {0};
    EXPECT_EQ(poll().keys, 0);
}

TEST_F(PollTest, FixedHotkeys) {
    const struct {
        std::set<int> down;
        GbaKeys keys;
        uint16_t hotkeys;
    } cases[] = {
        {{kBack}, 0, 0x1},
        {{kTab}, 0, 0x2},
        {{kCtrl, 'Z'}, 0, 0x4},  // Ctrl+Z undoes; its Z is not the A button
        {{'Z'}, 0x001, 0},
        {{kCtrl}, 0, 0},
        {{kBack, kTab, kCtrl, 'Z'}, 0, 0x7},
    };
    for (const auto& c : cases) {
        dev.keys_down.clear();
        poll();
        dev.keys_down = c.down;
        InputFrame f = poll();
        EXPECT_EQ(f.keys, c.keys);
        EXPECT_EQ(f.hotkeys, c.hotkeys);
    }
}

// A key held as part of Ctrl+Z counts as released for the game until it is let go, whatever it is bound to.
TEST(UndoChord, ItsKeysReachTheGameOnlyAfterTheyAreLetGo) {
    constexpr int kLCtrl = 162;
    struct Step {
        std::set<int> down;
        GbaKeys keys;
    };
    const struct {
        const char* what;
        int row;  // the console key rebound to `vk`; -1: default bindings
        int vk;
        std::vector<Step> steps;
    } cases[] = {
        {"Ctrl first, A on Z", -1, 0, {{{kCtrl}, 0}, {{kCtrl, 'Z'}, 0}, {{'Z'}, 0}, {{}, 0}, {{'Z'}, 0x001}}},
        {"Z first, A on Z", -1, 0, {{{'Z'}, 0x001}, {{'Z', kCtrl}, 0}, {{'Z'}, 0}, {{}, 0}, {{'Z'}, 0x001}}},
        {"A on Ctrl", 0, kCtrl, {{{kCtrl}, 0x001}, {{kCtrl, 'Z'}, 0}, {{kCtrl}, 0}, {{}, 0}, {{kCtrl}, 0x001}}},
        {"B on left Ctrl",
         1,
         kLCtrl,
         {{{kCtrl, kLCtrl}, 0x002}, {{kCtrl, kLCtrl, 'Z'}, 0}, {{kCtrl, kLCtrl}, 0}, {{}, 0},
          {{kCtrl, kLCtrl}, 0x002}}},
        {"other keys play on", -1, 0, {{{'E'}, 0x100}, {{'E', kCtrl, 'Z'}, 0x100}, {{'E'}, 0x100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeInputState dev;
        InputBindings bindings;
        if (c.row >= 0) bindings.keys[c.row].virtual_key = c.vk;
        kq::Win32InputSource source(std::make_unique<FakeInputDevices>(dev));
        source.bindings = &bindings;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            dev.keys_down = c.steps[i].down;
            InputFrame f;
            source.poll(f);
            EXPECT_EQ(f.keys, c.steps[i].keys) << "step " << i;
        }
    }
}

TEST_F(PollTest, LeftStickDeadZoneAndTriggers) {
    const struct {
        int16_t lx, ly;
        uint8_t lt, rt;
        GbaKeys keys;
        uint16_t hotkeys;
    } cases[] = {
        {0, 7849, 0, 0, 0, 0},          {0, 7850, 0, 0, 0x040, 0},       {0, -7849, 0, 0, 0, 0},
        {0, -7850, 0, 0, 0x080, 0},     {7849, 0, 0, 0, 0, 0},           {7850, 0, 0, 0, 0x010, 0},
        {-7849, 0, 0, 0, 0, 0},         {-7850, 0, 0, 0, 0x020, 0},      {32767, -32768, 0, 0, 0x090, 0},
        {0, 0, 30, 30, 0, 0},           {0, 0, 31, 0, 0, 0x1},           {0, 0, 0, 31, 0, 0x2},
        {0, 0, 255, 255, 0, 0x3},
    };
    for (const auto& c : cases) {
        kqp::PadState pad;
        pad.thumb_lx = c.lx;
        pad.thumb_ly = c.ly;
        pad.left_trigger = c.lt;
        pad.right_trigger = c.rt;
        pad.thumb_rx = 32767;  // the right stick plays nothing
        pad.thumb_ry = -32768;
        dev.pad = pad;
        InputFrame f = poll();
        EXPECT_EQ(f.keys, c.keys) << c.lx << "," << c.ly;
        EXPECT_EQ(f.dpad_held, c.keys & 0xF0);
        EXPECT_EQ(f.hotkeys, c.hotkeys) << int(c.lt) << "," << int(c.rt);
    }
}

TEST_F(PollTest, GamepadButtonsThroughBindingsAndFixedHotkeys) {
    const struct {
        uint16_t buttons;
        GbaKeys keys;
        uint16_t hotkeys;
    } cases[] = {
        {0x1000, 0x001, 0}, {0x2000, 0x002, 0}, {0x0020, 0x004, 0}, {0x0010, 0x008, 0},
        {0x0008, 0x010, 0}, {0x0004, 0x020, 0}, {0x0001, 0x040, 0}, {0x0002, 0x080, 0},
        {0x0200, 0x100, 0}, {0x0100, 0x200, 0}, {0x8000, 0, 0x1},   {0x4000, 0, 0x2},
        {0x0040, 0, 0x4},   {0x0080, 0, 0},     {0x0C00, 0, 0},
    };
    for (const auto& c : cases) {
        kqp::PadState pad;
        pad.buttons = c.buttons;
        dev.pad = pad;
        InputFrame f = poll();
        EXPECT_EQ(f.keys, c.keys) << c.buttons;
        EXPECT_EQ(f.hotkeys, c.hotkeys) << c.buttons;
    }
    // A row bound to several buttons fires on any of them.
    bindings.keys[0].pad_mask = 0x0400 | 0x0800;
    dev.pad->buttons = 0x0800;
    EXPECT_EQ(poll().keys, 0x001);
}

TEST_F(PollTest, ControllerIndexPicksTheSlotAndOutOfRangeNeverAsks) {
    dev.pad = kqp::PadState{};
    bindings.controller_index = 3;
    poll();
    EXPECT_EQ(dev.last_pad_index, 3);
    for (int32_t index : {4, -1, 1000}) {
        bindings.controller_index = index;
        dev.pad_reads = 0;
        dev.pad->buttons = 0x1000;
        EXPECT_EQ(poll().keys, 0) << index;
        EXPECT_EQ(dev.pad_reads, 0) << index;
    }
}

TEST_F(PollTest, MissingGamepadIsAskedAgainOnceASecond) {
    poll();  // first poll asks at once
    EXPECT_EQ(dev.pad_reads, 1);
    EXPECT_FALSE(source.connected);
    dev.now += 999;
    poll();
    EXPECT_EQ(dev.pad_reads, 1);
    dev.now += 1;
    poll();
    EXPECT_EQ(dev.pad_reads, 2);

    // Plugged in: seen at the next retry, then read at every poll.
    dev.pad = kqp::PadState{};
    dev.pad->buttons = 0x1000;
    dev.now += 500;
    EXPECT_EQ(poll().keys, 0);
    EXPECT_EQ(dev.pad_reads, 2);
    dev.now += 500;
    EXPECT_EQ(poll().keys, 0x001);
    EXPECT_TRUE(source.connected);
    poll();
    poll();
    EXPECT_EQ(dev.pad_reads, 5);

    // Unplugged: one failed read, then a second's wait counted from it.
    dev.pad.reset();
    poll();
    EXPECT_EQ(dev.pad_reads, 6);
    EXPECT_FALSE(source.connected);
    dev.now += 999;
    poll();
    EXPECT_EQ(dev.pad_reads, 6);
    dev.now += 1;
    poll();
    EXPECT_EQ(dev.pad_reads, 7);
}

TEST(ClientToGbaPixel, EdgesOfThePicture) {
    const struct {
        int32_t rx, ry, rw, rh, px, py;
        bool inside;
        int32_t x, y;
    } cases[] = {
        {100, 50, 480, 320, 100, 50, true, 0, 0},
        {100, 50, 480, 320, 579, 369, true, 239, 159},  // last column and row
        {100, 50, 480, 320, 580, 200, false, -1, -1},   // one pixel further
        {100, 50, 480, 320, 300, 370, false, -1, -1},
        {100, 50, 480, 320, 99, 200, false, -1, -1},
        {100, 50, 480, 320, 300, 49, false, -1, -1},
        {0, 0, 241, 161, 240, 160, true, 239, 159},     // not a multiple of the console size
        {0, 0, 100, 100, 99, 99, true, 237, 158},       // smaller than the console
        {0, 0, 0, 160, 0, 0, false, -1, -1},            // empty picture
        {0, 0, 240, -1, 0, 0, false, -1, -1},
        {-2147483647, 0, 2147483647, 160, 2147483646, 0, false, -1, -1},  // no overflow
    };
    for (const auto& c : cases) {
        int32_t x = -1, y = -1;
        EXPECT_EQ(client_to_gba_pixel(c.rx, c.ry, c.rw, c.rh, c.px, c.py, x, y), c.inside) << c.px << "," << c.py;
        EXPECT_EQ(x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(y, c.y) << c.px << "," << c.py;
    }
}

TEST_F(PollTest, PointerSampleMapsThroughThePicture) {
    bindings.mouse_enabled = true;
    MouseSample s = pointer(579, 369);
    EXPECT_EQ(s.present, 1);
    EXPECT_TRUE(s.inside);
    EXPECT_EQ(s.x, 239);
    EXPECT_EQ(s.y, 159);
    EXPECT_TRUE(s.moved);  // the first inside sample

    s = pointer(578, 368);  // same console pixel
    EXPECT_FALSE(s.moved);
    s = pointer(580, 369);
    EXPECT_EQ(s.present, 1);
    EXPECT_FALSE(s.inside);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 0);
    EXPECT_FALSE(s.moved);
    s = pointer(577, 369);  // back inside, at another pixel than the last inside one
    EXPECT_TRUE(s.moved);
    EXPECT_EQ(s.x, 238);

    // The picture follows the pump's rectangle at every poll.
    source.picture = {0, 0, 240, 160};
    s = pointer(10, 20);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 20);
}

// While a menu or a grab holds the pointer there is no position; where the pointer is when
// it comes back is no move, and neither is the motion meanwhile.
TEST_F(PollTest, PointerGivenBackIsNotAMove) {
    bindings.mouse_enabled = true;
    auto [x0, y0] = at(20, 20);
    EXPECT_TRUE(pointer(x0, y0).moved);
    dev.cursor.reset();
    EXPECT_EQ(poll().sample_count, 0u);
    auto [x1, y1] = at(60, 40);
    MouseSample s = pointer(x1, y1, false, false);
    EXPECT_FALSE(s.moved);
    EXPECT_EQ(s.x, 60);
    s = pointer(x1, y1, true);
    EXPECT_EQ(s.dx, 0) << "no drag from the old position";
    auto [x2, y2] = at(61, 40);
    EXPECT_TRUE(pointer(x2, y2).moved);

    // Given back outside the picture, the next inside sample is a move as before.
    dev.cursor.reset();
    poll();
    EXPECT_FALSE(pointer(0, 0).inside);
    auto [x3, y3] = at(5, 5);
    EXPECT_TRUE(pointer(x3, y3).moved);
}

TEST_F(PollTest, NoSampleWithoutMouseCursorOrRoom) {
    dev.keys_down = {kBack, 'Z'};
    dev.cursor = {{300, 200}};
    EXPECT_EQ(poll().sample_count, 0u);  // mouse off

    bindings.mouse_enabled = true;
    dev.cursor.reset();  // no position: keys and hotkeys stay, no sample
    InputFrame f = poll();
    EXPECT_EQ(f.sample_count, 0u);
    EXPECT_EQ(f.keys, 0x001);
    EXPECT_EQ(f.hotkeys, 0x1);

    dev.cursor = {{300, 200}};
    InputFrame full;
    full.sample_count = 4;
    source.poll(full);
    EXPECT_EQ(full.sample_count, 4u);
    full.sample_count = 3;
    source.poll(full);
    EXPECT_EQ(full.sample_count, 4u);
    EXPECT_EQ(full.samples[3].present, 1);
}

TEST_F(PollTest, ClicksNeedAPressInsideThePicture) {
    bindings.mouse_enabled = true;
    MouseSample s = pointer(90, 200, true, false);  // pressed left of the picture
    EXPECT_TRUE(s.held_left);
    EXPECT_FALSE(s.click_left);
    s = pointer(300, 200, true, false);  // dragged in: still no click
    EXPECT_FALSE(s.click_left);
    s = pointer(300, 200, false, false);
    s = pointer(300, 200, true, true);
    EXPECT_TRUE(s.click_left);
    EXPECT_TRUE(s.click_right);
    EXPECT_FALSE(s.click_middle);
    EXPECT_TRUE(s.held_right);
    s = pointer(300, 200, true, true);  // held, not a new click
    EXPECT_FALSE(s.click_left);
    EXPECT_FALSE(s.click_right);
    dev.keys_down.insert(4);
    s = pointer(300, 200, true, true);
    EXPECT_TRUE(s.held_middle);
    EXPECT_TRUE(s.click_middle);
}

TEST_F(PollTest, DoubleClickWindow) {
    bindings.mouse_enabled = true;
    const struct {
        int32_t x2, y2;
        uint64_t gap;
        bool dbl;
    } cases[] = {
        {14, 6, 300, true},  {15, 10, 300, false}, {10, 5, 300, false},
        {6, 14, 349, true},  {10, 10, 350, false},
    };
    for (const auto& c : cases) {
        auto click = [&](int32_t gx, int32_t gy, uint64_t gap) {
            auto [cx, cy] = at(gx, gy);
            pointer(cx, cy, false, false, 1);
            return pointer(cx, cy, true, false, gap - 1);
        };
        EXPECT_FALSE(click(10, 10, 1000).double_click);  // a second after anything earlier
        EXPECT_EQ(click(c.x2, c.y2, c.gap).double_click, c.dbl) << c.x2 << "," << c.y2 << " +" << c.gap;
    }
}

TEST_F(PollTest, ThirdClickStartsANewPairAndAMissBecomesTheStoredClick) {
    bindings.mouse_enabled = true;
    auto click = [&](int32_t gx, int32_t gy) {
        auto [cx, cy] = at(gx, gy);
        pointer(cx, cy, false, false, 50);
        return pointer(cx, cy, true, false, 50);
    };
    EXPECT_FALSE(click(10, 10).double_click);
    EXPECT_TRUE(click(12, 12).double_click);
    EXPECT_FALSE(click(12, 12).double_click);  // starts a new pair
    EXPECT_TRUE(click(12, 12).double_click);
    EXPECT_FALSE(click(50, 50).double_click);
    EXPECT_FALSE(click(60, 50).double_click);  // too far: stored in its place
    EXPECT_TRUE(click(64, 54).double_click);   // pairs with the stored one
    // A double click clears the stored time; right clicks never count.
    EXPECT_EQ(source.last_click_time, 0u);
    auto [cx, cy] = at(64, 54);
    pointer(cx, cy, false, false, 50);
    EXPECT_FALSE(pointer(cx, cy, false, true, 50).double_click);
}

TEST_F(PollTest, MotionOnlyWhileAButtonIsHeld) {
    bindings.mouse_enabled = true;
    auto move = [&](int32_t gx, int32_t gy, bool left, bool right = false) {
        auto [cx, cy] = at(gx, gy);
        return pointer(cx, cy, left, right);
    };
    MouseSample s = move(10, 10, true);  // no earlier inside position yet
    EXPECT_EQ(s.dx, 0);
    EXPECT_EQ(s.dy, 0);
    s = move(15, 7, true);
    EXPECT_EQ(s.dx, 5);
    EXPECT_EQ(s.dy, -3);
    s = move(15, 7, true);  // still
    EXPECT_EQ(s.dx, 0);
    EXPECT_EQ(s.dy, 0);
    s = move(30, 40, false);  // no button: no motion
    EXPECT_EQ(s.dx, 0);
    EXPECT_EQ(s.dy, 0);
    s = move(32, 44, false, true);  // right button counts too, from the last inside position
    EXPECT_EQ(s.dx, 2);
    EXPECT_EQ(s.dy, 4);

    // Leaving the picture with a button held: the outside sample measures from (0, 0).
    s = pointer(90, 200, true);
    EXPECT_FALSE(s.inside);
    EXPECT_EQ(s.dx, -32);
    EXPECT_EQ(s.dy, -44);
    s = move(33, 44, true);  // back in: measured from the last inside position
    EXPECT_EQ(s.dx, 1);
    EXPECT_EQ(s.dy, 0);
}

}  // namespace
