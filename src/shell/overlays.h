#pragma once
#include <cstdint>
#include <string_view>

#include "core/gba_keys.h"

struct ProbeState;

// Overlays drawn into a top-down 0xAARRGGBB pixel array (the 240 x 160 frame) before it is
// presented. Colours are written as passed, replacing the pixel; every write is clipped to
// the image, and a null array or a width or height of 0 or less draws nothing.

// Overlay colours.
inline constexpr uint32_t kOverlayPanelFill = 0xDD0B121C;
inline constexpr uint32_t kOverlayAccent = 0xFF4A90E2;
inline constexpr uint32_t kOverlayUnitAccent = 0xFFF5A623;  // unit box lines, damage line
inline constexpr uint32_t kOverlayCursorText = 0xFF50E3C2;  // HUD cursor line, "PLAY"
inline constexpr uint32_t kOverlayUnitText = 0xFFFFFFFF;    // unit line, label of a pressed key
inline constexpr uint32_t kOverlayTerrainText = 0xFF7ED321;
inline constexpr uint32_t kOverlayRecText = 0xFFFF5555;
inline constexpr uint32_t kOverlayFrameText = 0xFFA0AAB8;
inline constexpr uint32_t kOverlayKeyDown = 0xFF1F6FEB;
inline constexpr uint32_t kOverlayKeyUp = 0xFF222A35;
inline constexpr uint32_t kOverlayKeyUpLabel = 0xFF707A86;
inline constexpr uint32_t kArrowOutline = 0x00000000;
inline constexpr uint32_t kArrowFill = 0x00FFFFFF;
inline constexpr uint32_t kTileBracketColour = 0x00F5A623;  // what the loop passes to draw_tile_brackets

// One line of 5x7 text with its first glyph's top-left pixel at (x, y); characters advance by
// 6 pixels, no line breaks. Bytes below 32 or above 127 draw as a blank.
void draw_text_5x7(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, std::string_view text,
                   uint32_t colour);

// Cursor box ("CUR x,y") when the cursor was found; unit box (unit, forecast, terrain lines)
// for a valid unit record.
void draw_tactical_hud(uint32_t* pixels, int32_t width, int32_t height, const ProbeState& probe);

// Top-right panel: "REC" or "PLAY", "F<frame>", and ten key boxes (Up, Down, Left, Right,
// A, B, L, R, Start, Select) at width - 116 to width - 8, lit while held. Nothing when the
// texts do not fit.
void draw_input_display(uint32_t* pixels, int32_t width, int32_t height, GbaKeys keys, uint64_t frame, bool recording,
                        bool playing);

// Pointer arrow with its tip at (x, y).
void draw_mouse_arrow(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y);

// Corner brackets around the on-screen 16 x 16 square of map tile (tile_x, tile_y) under the
// given scroll.
void draw_tile_brackets(uint32_t* pixels, int32_t width, int32_t height, int32_t tile_x, int32_t tile_y,
                        uint32_t scroll_x, uint32_t scroll_y, uint32_t colour);
