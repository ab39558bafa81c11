/*
 * Checks the table that maps toolkit key values and pointer button numbers to virtual-key codes,
 * through vk_codes_for_keyval and vk_for_pointer_button. A key value may give several codes in a
 * set order, such as a sided modifier's generic code before its sided one. It may also give no
 * code at all.
 */
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/vk_codes.h"

namespace {

// Copies exactly count codes into a vector, so EXPECT_EQ compares whole lists, order included.
std::vector<int> codes(unsigned keyval) {
    const kqp::VkCodes c = kqp::vk_codes_for_keyval(keyval);
    return std::vector<int>(c.vk, c.vk + c.count);
}

// Lowercase and uppercase letters share one code, and Tab and ISO_Left_Tab give the same 9. The
// keypad gives other codes when it sends navigation values. AltGr gives four codes, the left
// Control pair followed by the right Alt pair. Unmapped values, 0 included, give an empty list.
TEST(VkCodes, KeyValueTable) {
    const struct {
        unsigned keyval;
        std::vector<int> vks;
    } cases[] = {
        {GDK_KEY_BackSpace, {8}},       {GDK_KEY_Tab, {9}},           {GDK_KEY_ISO_Left_Tab, {9}},
        {GDK_KEY_Return, {13}},         {GDK_KEY_KP_Enter, {13}},     {GDK_KEY_Shift_L, {16, 160}},
        {GDK_KEY_Shift_R, {16, 161}},   {GDK_KEY_Control_L, {17, 162}}, {GDK_KEY_Control_R, {17, 163}},
        {GDK_KEY_Alt_L, {18, 164}},     {GDK_KEY_Alt_R, {18, 165}},
        {GDK_KEY_ISO_Level3_Shift, {17, 162, 18, 165}},  // AltGr
        {GDK_KEY_Pause, {19}},          {GDK_KEY_Caps_Lock, {20}},    {GDK_KEY_Escape, {27}},
        {GDK_KEY_space, {32}},          {GDK_KEY_Prior, {33}},        {GDK_KEY_Next, {34}},
        {GDK_KEY_End, {35}},            {GDK_KEY_Home, {36}},         {GDK_KEY_Left, {37}},
        {GDK_KEY_Up, {38}},             {GDK_KEY_Right, {39}},        {GDK_KEY_Down, {40}},
        {GDK_KEY_Print, {44}},          {GDK_KEY_Insert, {45}},       {GDK_KEY_Delete, {46}},
        {GDK_KEY_0, {48}},              {GDK_KEY_9, {57}},            {GDK_KEY_a, {65}},
        {GDK_KEY_A, {65}},              {GDK_KEY_z, {90}},            {GDK_KEY_Z, {90}},
        {GDK_KEY_Super_L, {91}},        {GDK_KEY_Super_R, {92}},      {GDK_KEY_Menu, {93}},
        {GDK_KEY_KP_0, {96}},           {GDK_KEY_KP_9, {105}},        {GDK_KEY_KP_Multiply, {106}},
        {GDK_KEY_KP_Add, {107}},        {GDK_KEY_KP_Separator, {108}}, {GDK_KEY_KP_Subtract, {109}},
        {GDK_KEY_KP_Decimal, {110}},    {GDK_KEY_KP_Divide, {111}},   {GDK_KEY_F1, {112}},
        {GDK_KEY_F5, {116}},            {GDK_KEY_F12, {123}},         {GDK_KEY_F24, {135}},
        {GDK_KEY_Num_Lock, {144}},      {GDK_KEY_Scroll_Lock, {145}}, {GDK_KEY_semicolon, {186}},
        {GDK_KEY_equal, {187}},         {GDK_KEY_comma, {188}},       {GDK_KEY_minus, {189}},
        {GDK_KEY_period, {190}},        {GDK_KEY_slash, {191}},       {GDK_KEY_grave, {192}},
        {GDK_KEY_bracketleft, {219}},   {GDK_KEY_backslash, {220}},   {GDK_KEY_bracketright, {221}},
        {GDK_KEY_apostrophe, {222}},    {GDK_KEY_less, {226}},
        // NumLock off: the keypad gives the navigation codes
        {GDK_KEY_KP_Home, {36}},        {GDK_KEY_KP_Up, {38}},        {GDK_KEY_KP_Prior, {33}},
        {GDK_KEY_KP_Left, {37}},        {GDK_KEY_KP_Begin, {12}},     {GDK_KEY_KP_Right, {39}},
        {GDK_KEY_KP_End, {35}},         {GDK_KEY_KP_Down, {40}},      {GDK_KEY_KP_Next, {34}},
        {GDK_KEY_KP_Insert, {45}},      {GDK_KEY_KP_Delete, {46}},
        // no code
        {GDK_KEY_exclam, {}},           {GDK_KEY_Cyrillic_ya, {}},    {GDK_KEY_dead_acute, {}},
        {GDK_KEY_VoidSymbol, {}},       {0, {}},
    };
    // On failure the key value is printed in hex so that the failing case can be told apart.
    for (const auto& c : cases) EXPECT_EQ(codes(c.keyval), c.vks) << std::hex << c.keyval;
}

TEST(VkCodes, PointerButtons) {
    // Buttons 8 and 9 give 5 and 6, while 0, 4, 5 and 10 give 0, meaning no code.
    const std::pair<unsigned, int> cases[] = {{1, 1}, {3, 2}, {2, 4}, {8, 5}, {9, 6}, {0, 0}, {4, 0}, {5, 0}, {10, 0}};
    for (const auto& [button, vk] : cases) EXPECT_EQ(kqp::vk_for_pointer_button(button), vk) << button;
}

}  // namespace
