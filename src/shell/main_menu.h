#pragma once
#include <vector>

#include "platform/window.h"

// Command ids of the main window's menu bar.
namespace menu_id {
constexpr int kOpenRom = 1001;
constexpr int kExit = 1002;
constexpr int kQuickSave = 1003;
constexpr int kQuickLoad = 1004;
constexpr int kSaveStateAs = 1005;
constexpr int kLoadStateFrom = 1006;
constexpr int kRewind = 1007;
constexpr int kFastForward = 1008;
constexpr int kUndo = 1009;
constexpr int kRecordReplay = 1010;
constexpr int kSaveSlot1 = 1011;  // to 1015
constexpr int kLoadSlot1 = 1021;  // to 1025
constexpr int kPlayReplay = 1031;
constexpr int kApplyIps = 1032;
constexpr int kAspect0 = 2001;      // to 2006 (mode 5 stretches)
constexpr int kResolution0 = 2101;  // to 2104
constexpr int kFilter0 = 2201;      // to 2203
constexpr int kSelectRomPath = 3001;
constexpr int kConfigureControls = 3002;
constexpr int kShowHud = 3003;
constexpr int kShowSidebar = 3004;
constexpr int kInputDisplay = 3005;
constexpr int kHdText = 3006;
constexpr int kCheats = 3007;
constexpr int kControlsInfo = 4001;
constexpr int kAbout = 4002;
}  // namespace menu_id

// The menu bar: "&File", "&Display", "&Settings" and "&Help" with every item of the
// window's action table, in its order.
std::vector<kqp::MenuItem> build_main_menu();
