/*
 * Checks the gamepad reader kqp::pad_state and its axis helpers against SDL. The first pad_state
 * call starts SDL's game controller subsystem, so the first test records signal handlers before
 * that call and compares them afterwards. The VirtualPads fixture attaches SDL virtual joysticks
 * and reads them through pad_state by slot. Its TearDown detaches them and polls every slot, so
 * the next test starts with all four slots free. Tests skip when a real controller is present,
 * since it would take a slot.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>

#include "platform/gamepad.h"

namespace {

// Returns the handler now installed for sig; passing nullptr as the new action only reads it and
// changes nothing.
void (*handler_of(int sig))(int) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    return now.sa_handler;
}

// Runs first in its process: the first call starts the controller subsystem.
TEST(Gamepad, NoControllersAndNoSignalHandlers) {
    // Set before the subsystem starts, so SDL does not use its HIDAPI joystick drivers in this
    // process.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    // Captured before the first pad_state call, so the checks at the end can tell whether starting
    // SDL installed its own SIGINT or SIGTERM handler.
    const auto sigint = handler_of(SIGINT);
    const auto sigterm = handler_of(SIGTERM);
    kqp::PadState s;
    // Nonzero values show whether a failed read clears the state rather than leaving it as it was.
    s.buttons = 0xFFFF;
    s.thumb_lx = 5;
    (void)kqp::pad_state(0, s);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 && SDL_NumJoysticks() > 0)
        GTEST_SKIP() << "a real controller is attached";
    // Covers the negative index -1, the four slots 0 to 3, and 4, one past them.
    for (int i = -1; i <= 4; ++i) {
        s.buttons = 0xFFFF;
        EXPECT_FALSE(kqp::pad_state(i, s)) << i;
        EXPECT_EQ(s.buttons, 0) << i;
        EXPECT_EQ(s.thumb_lx, 0) << i;
    }
    EXPECT_EQ(handler_of(SIGINT), sigint);
    EXPECT_EQ(handler_of(SIGTERM), sigterm);
    // pad_state must leave this hint at "0", so SDL reports face buttons by position rather than
    // by printed label.
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS), "0");
}

TEST(Gamepad, AxisConversions) {
    const std::pair<int16_t, int16_t> sticks[] = {{0, 0}, {1, -1}, {-1, 1}, {32767, -32767}, {-32768, 32767}};
    // pad_stick_up negates SDL's down-positive Y: 32767 gives -32767, and -32768, which has no
    // positive counterpart, gives 32767.
    for (const auto& [in, out] : sticks) EXPECT_EQ(kqp::pad_stick_up(in), out) << in;
    // Trigger boundaries: 128 and below, negatives included, give 0, while 129 gives 1, 3984 gives
    // 31 and 32767 gives 255.
    const std::pair<int16_t, uint8_t> triggers[] = {{0, 0}, {-5, 0}, {-32768, 0}, {128, 0}, {129, 1},
                                                   {3983, 30}, {3984, 31}, {4112, 32}, {16384, 127}, {32767, 255}};
    for (const auto& [in, out] : triggers) EXPECT_EQ(kqp::pad_trigger(in), out) << in;
}

// Virtual controllers stand in for real ones.
class VirtualPads : public ::testing::Test {
protected:
    void SetUp() override {
        kqp::PadState s;
        (void)kqp::pad_state(0, s);  // starts the subsystem
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "no controller subsystem";
        // A real pad would hold slot 0 and shift every slot these tests expect.
        if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real controller is attached";
    }
    void TearDown() override {
        for (SDL_Joystick* j : opened) SDL_JoystickClose(j);
        while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
        kqp::PadState s;
        for (int i = 0; i < 4; ++i) (void)kqp::pad_state(i, s);  // drops the detached ones
    }

    // Attaches a controller; returns its joystick for setting inputs.
    SDL_Joystick* attach() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // One axis and one button per controller enum value, so the SDL_CONTROLLER_* constants can
        // index them directly when setting inputs.
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "test pad";
        const int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        opened.push_back(j);
        return j;
    }

    void detach(SDL_Joystick* j) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(j);
        std::erase(opened, j);
        SDL_JoystickClose(j);
        // Device indices shift as joysticks come and go, so the device is found by its instance
        // ID.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }

    std::vector<SDL_Joystick*> opened;
};

TEST_F(VirtualPads, XInputLayoutWithoutFaceButtonSwap) {
    SDL_Joystick* j = attach();
    ASSERT_NE(j, nullptr);
    kqp::PadState s;
    ASSERT_TRUE(kqp::pad_state(0, s));  // plugged in at rest
    EXPECT_EQ(s.buttons, 0);
    EXPECT_EQ(s.right_trigger, 0);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_LEFTSTICK, 1);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_GUIDE, 1);  // not reported
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // down
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTY, -32768);  // up
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    ASSERT_TRUE(kqp::pad_state(0, s));
    // The bits are A, D-pad left and left stick press; the guide button has no bit.
    EXPECT_EQ(s.buttons, 0x1000 | 0x0004 | 0x0040);
    EXPECT_EQ(s.thumb_ly, -32767);
    EXPECT_EQ(s.thumb_lx, -32768);
    EXPECT_EQ(s.thumb_ry, 32767);
    EXPECT_EQ(s.right_trigger, 255);
    EXPECT_FALSE(kqp::pad_state(1, s));

    const std::pair<SDL_GameControllerButton, uint16_t> buttons[] = {
        {SDL_CONTROLLER_BUTTON_B, 0x2000},         {SDL_CONTROLLER_BUTTON_X, 0x4000},
        {SDL_CONTROLLER_BUTTON_Y, 0x8000},         {SDL_CONTROLLER_BUTTON_START, 0x0010},
        {SDL_CONTROLLER_BUTTON_BACK, 0x0020},      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
    };
    // Releases everything pressed above, so each button below is checked alone against its single
    // bit.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) SDL_JoystickSetVirtualButton(j, b, 0);
    for (const auto& [button, bit] : buttons) {
        SDL_JoystickSetVirtualButton(j, button, 1);
        ASSERT_TRUE(kqp::pad_state(0, s));
        EXPECT_EQ(s.buttons, bit) << button;
        SDL_JoystickSetVirtualButton(j, button, 0);
    }
}

TEST_F(VirtualPads, SlotsAreStickyAndRefilledFromTheLowest) {
    SDL_Joystick* first = attach();
    SDL_Joystick* second = attach();
    ASSERT_TRUE(first && second);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_B, 1);
    kqp::PadState s;
    ASSERT_TRUE(kqp::pad_state(0, s));
    EXPECT_EQ(s.buttons, 0);
    ASSERT_TRUE(kqp::pad_state(1, s));
    EXPECT_EQ(s.buttons, 0x2000);

    detach(first);
    EXPECT_FALSE(kqp::pad_state(0, s));
    ASSERT_TRUE(kqp::pad_state(1, s));  // keeps its slot
    EXPECT_EQ(s.buttons, 0x2000);

    SDL_Joystick* third = attach();
    ASSERT_NE(third, nullptr);
    SDL_JoystickSetVirtualButton(third, SDL_CONTROLLER_BUTTON_Y, 1);
    ASSERT_TRUE(kqp::pad_state(0, s));  // the lowest free slot
    EXPECT_EQ(s.buttons, 0x8000);
    ASSERT_TRUE(kqp::pad_state(1, s));
    EXPECT_EQ(s.buttons, 0x2000);
    EXPECT_FALSE(kqp::pad_state(2, s));
}

}  // namespace
