#pragma once
// Fixed memory layout of the demo cartridge (demo/demo.s), for tests that drive the ROM.
// The symbol table generated beside the ROM carries the subset the navigator reads.
#include <cstdint>

namespace kqdemo {

// IWRAM: the map state.
inline constexpr uint32_t kCursorCol = 0x03000200;   // u16, tile column 0..31
inline constexpr uint32_t kCursorRow = 0x03000202;   // u16, tile row 0..31
inline constexpr uint32_t kScrollX = 0x03000204;     // u16, BG2 scroll in pixels
inline constexpr uint32_t kScrollY = 0x03000206;     // u16
inline constexpr uint32_t kMapView = 0x03000208;     // u8, 1 while the map is shown (column + 8)
inline constexpr uint32_t kHudCol = 0x030036A4;      // u8 copy of the column
inline constexpr uint32_t kHudRow = 0x030036A6;      // u8 copy of the row

// EWRAM: the game state.
inline constexpr uint32_t kContext = 0x02000100;     // u8, kContextMap or kContextMenu
inline constexpr uint32_t kMenuIndex = 0x02000101;   // u8, chosen list item
inline constexpr uint32_t kLastOrder = 0x02000102;   // u8, unit of the last order, 0xFF none
inline constexpr uint32_t kOrderCount = 0x02000104;  // u32, orders given
inline constexpr uint32_t kUnits = 0x02000110;       // kUnitCount records: col, row, team, acted
inline constexpr uint8_t kContextMap = 1;
inline constexpr uint8_t kContextMenu = 2;
inline constexpr int kUnitCount = 8;

// Cartridge SRAM: "KQSV", the order count (u32 LE) and one acted flag per unit.
inline constexpr uint32_t kSram = 0x0E000000;

// Sprites and map.
inline constexpr int kCursorTile = 4;       // 16x16, OAM entry 0 on the map
inline constexpr int kCursorPalette = 1;
inline constexpr int kMenuHandTile = 8;     // 8x8, OAM entry 0 in the list menu
inline constexpr int kMenuHandPalette = 1;
inline constexpr int kStartCol = 5;         // cursor after boot, on a blue unit
inline constexpr int kStartRow = 5;
inline constexpr int kMapTiles = 32;        // 32x32 tiles of 16x16 pixels

}  // namespace kqdemo
