/*
 * Pins the display names for console keys, virtual key codes and controller button masks,
 * including the fallback text each gives for codes it has no name for.
 */
#include <gtest/gtest.h>

#include "shell/input_names.h"

namespace {

TEST(InputNames, ConsoleKeys) {
    const char* const names[] = {"A Button",    "B Button",   "Select",   "Start",      "D-Pad Right",
                                 "D-Pad Left",  "D-Pad Up",   "D-Pad Down", "R Shoulder", "L Shoulder"};
    for (unsigned i = 0; i < 10; ++i) EXPECT_EQ(gba_key_name(i), names[i]);
    EXPECT_EQ(gba_key_name(10), "Unknown");
    // Any index past the ten console keys, up to the largest unsigned value, is Unknown.
    EXPECT_EQ(gba_key_name(0xFFFFFFFFu), "Unknown");
}

TEST(InputNames, VirtualKeys) {
    // Digits 48 to 57 and capitals 65 to 90 name themselves; neighbours just outside those ranges,
    // such as 47, 58, 64 and 91, fall back to VK with the decimal code.
    const std::pair<int32_t, const char*> cases[] = {
        {8, "Backspace"},    {9, "Tab"},       {13, "Enter"},        {16, "Shift"},      {17, "Ctrl"},
        {18, "Alt"},         {32, "Space"},    {37, "Left Arrow"},   {38, "Up Arrow"},   {39, "Right Arrow"},
        {40, "Down Arrow"},  {48, "0"},        {57, "9"},            {65, "A"},          {90, "Z"},
        {47, "VK 47"},       {58, "VK 58"},    {64, "VK 64"},        {91, "VK 91"},      {97, "VK 97"},
        {112, "VK 112"},     {160, "VK 160"},  {0, "VK 0"},          {-1, "VK -1"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(virtual_key_name(code), name) << code;
}

TEST(InputNames, PadButtons) {
    // Each named mask has exactly one bit; 0x0400, 0x0800, zero and combined masks fall back to
    // the decimal value.
    const std::pair<uint16_t, const char*> cases[] = {
        {0x0001, "D-Pad Up"},          {0x0002, "D-Pad Down"},        {0x0004, "D-Pad Left"},
        {0x0008, "D-Pad Right"},       {0x0010, "Start / Menu"},      {0x0020, "Back / View"},
        {0x0040, "Left Thumb Press"},  {0x0080, "Right Thumb Press"}, {0x0100, "LB (Left Bumper)"},
        {0x0200, "RB (Right Bumper)"}, {0x1000, "Button A"},          {0x2000, "Button B"},
        {0x4000, "Button X"},          {0x8000, "Button Y"},          {0x0400, "Gamepad (1024)"},
        {0x0800, "Gamepad (2048)"},    {0x0000, "Gamepad (0)"},       {0x1001, "Gamepad (4097)"},
        {0xFFFF, "Gamepad (65535)"},
    };
    for (const auto& [mask, name] : cases) EXPECT_EQ(pad_button_name(mask), name) << mask;
}

}  // namespace
