/*
 * Turns GDK key values and pointer button numbers into virtual-key codes. Letters, digits,
 * function keys and keypad digits are mapped by offset within their ranges; every other key goes
 * through one switch. The helpers one and two build the VkCodes results, putting the generic code
 * before the sided one.
 */
#include "platform/vk_codes.h"

#include <gdk/gdkkeysyms.h>

#include "platform/vk.h"

namespace kqp {

namespace {

// Only the first count entries are set; the rest stay 0.
VkCodes one(int vk) {
    VkCodes c;
    c.count = 1;
    c.vk[0] = vk;
    return c;
}

VkCodes two(int generic, int sided) {
    VkCodes c;
    c.count = 2;
    c.vk[0] = generic;
    c.vk[1] = sided;
    return c;
}

}  // namespace

VkCodes vk_codes_for_keyval(unsigned kv) {
    // Lower and upper case give the same code: 'q' becomes kA + 16, the code of 'Q'.
    if (kv >= GDK_KEY_a && kv <= GDK_KEY_z) return one(vk::kA + static_cast<int>(kv - GDK_KEY_a));
    if (kv >= GDK_KEY_A && kv <= GDK_KEY_Z) return one(vk::kA + static_cast<int>(kv - GDK_KEY_A));
    if (kv >= GDK_KEY_0 && kv <= GDK_KEY_9) return one(vk::k0 + static_cast<int>(kv - GDK_KEY_0));
    // GDK's F1 to F24 values are consecutive, so F12 gives 112 + 11 = 123 and F24 gives 135.
    if (kv >= GDK_KEY_F1 && kv <= GDK_KEY_F24) return one(vk::kF1 + static_cast<int>(kv - GDK_KEY_F1));
    // Keypad digits arrive as KP_0 to KP_9 with Num Lock on; without it, the same keys arrive as
    // the KP_ navigation values handled below.
    if (kv >= GDK_KEY_KP_0 && kv <= GDK_KEY_KP_9) return one(vk::kNumpad0 + static_cast<int>(kv - GDK_KEY_KP_0));

    switch (kv) {
    case GDK_KEY_BackSpace: return one(vk::kBack);
    case GDK_KEY_Tab:
    // Shift+Tab arrives as ISO_Left_Tab, so it maps to the same code as Tab.
    case GDK_KEY_ISO_Left_Tab: return one(vk::kTab);
    // KP_Begin is what the keypad's centre key sends without Num Lock.
    case GDK_KEY_KP_Begin: return one(vk::kClear);
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return one(vk::kReturn);
    case GDK_KEY_Shift_L: return two(vk::kShift, vk::kLShift);
    case GDK_KEY_Shift_R: return two(vk::kShift, vk::kRShift);
    case GDK_KEY_Control_L: return two(vk::kControl, vk::kLControl);
    case GDK_KEY_Control_R: return two(vk::kControl, vk::kRControl);
    case GDK_KEY_Alt_L: return two(vk::kMenu, vk::kLMenu);
    case GDK_KEY_Alt_R: return two(vk::kMenu, vk::kRMenu);
    // Same ordering as two(): each generic code comes just before its sided code.
    case GDK_KEY_ISO_Level3_Shift: {
        VkCodes c;
        c.count = 4;
        c.vk[0] = vk::kControl;
        c.vk[1] = vk::kLControl;
        c.vk[2] = vk::kMenu;
        c.vk[3] = vk::kRMenu;
        return c;
    }
    // Keys that vk.h does not name are given as literal codes.
    case GDK_KEY_Pause: return one(19);
    case GDK_KEY_Caps_Lock: return one(20);
    case GDK_KEY_Escape: return one(vk::kEscape);
    case GDK_KEY_space: return one(vk::kSpace);
    // GDK names Page Up and Page Down Prior and Next; the keypad forms share the main keys' codes.
    case GDK_KEY_Prior:
    case GDK_KEY_KP_Prior: return one(33);
    case GDK_KEY_Next:
    case GDK_KEY_KP_Next: return one(34);
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return one(35);
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return one(36);
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return one(vk::kLeft);
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return one(vk::kUp);
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return one(vk::kRight);
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return one(vk::kDown);
    case GDK_KEY_Print: return one(44);
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert: return one(45);
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return one(46);
    case GDK_KEY_Super_L: return one(91);
    case GDK_KEY_Super_R: return one(92);
    case GDK_KEY_Menu: return one(93);
    case GDK_KEY_KP_Multiply: return one(106);
    case GDK_KEY_KP_Add: return one(107);
    case GDK_KEY_KP_Separator: return one(108);
    case GDK_KEY_KP_Subtract: return one(109);
    case GDK_KEY_KP_Decimal: return one(110);
    case GDK_KEY_KP_Divide: return one(111);
    case GDK_KEY_Num_Lock: return one(144);
    case GDK_KEY_Scroll_Lock: return one(145);
    // Punctuation is matched by its unshifted key value only. A shifted symbol such as a colon is
    // another key value and falls to the default case.
    case GDK_KEY_semicolon: return one(186);
    case GDK_KEY_equal: return one(187);
    case GDK_KEY_comma: return one(188);
    case GDK_KEY_minus: return one(189);
    case GDK_KEY_period: return one(190);
    case GDK_KEY_slash: return one(191);
    case GDK_KEY_grave: return one(192);
    case GDK_KEY_bracketleft: return one(219);
    case GDK_KEY_backslash: return one(220);
    case GDK_KEY_bracketright: return one(221);
    case GDK_KEY_apostrophe: return one(222);
    case GDK_KEY_less: return one(226);
    // Any unlisted key value gives count 0.
    default: return {};
    }
}

int vk_for_pointer_button(unsigned button) {
    switch (button) {
    case 1: return vk::kLButton;
    case 3: return vk::kRButton;
    case 2: return vk::kMButton;
    case 8: return vk::kXButton1;  // back
    case 9: return vk::kXButton2;  // forward
    // Any other number gives 0, including the scroll buttons 4 to 7.
    default: return 0;
    }
}

}  // namespace kqp
