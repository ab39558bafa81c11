#pragma once

// The virtual-key codes the program names, defined once (config.ini [Input] stores the numbers).
namespace kqp::vk {

constexpr int kLButton = 1, kRButton = 2, kMButton = 4, kXButton1 = 5, kXButton2 = 6;
constexpr int kBack = 8, kTab = 9, kClear = 12, kReturn = 13;
constexpr int kShift = 16, kControl = 17, kMenu = 18;  // generic Shift, Ctrl, Alt
constexpr int kEscape = 27, kSpace = 32;
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int k0 = '0', kA = 'A', kZ = 'Z';  // digits and letters are their ASCII codes
constexpr int kNumpad0 = 96;
constexpr int kF1 = 112;
constexpr int kF2 = kF1 + 1, kF4 = kF1 + 3, kF5 = kF1 + 4, kF6 = kF1 + 5, kF7 = kF1 + 6, kF8 = kF1 + 7, kF9 = kF1 + 8;
constexpr int kLShift = 160, kRShift = 161, kLControl = 162, kRControl = 163, kLMenu = 164, kRMenu = 165;

}  // namespace kqp::vk
