/*
 * Draws overlays straight into a caller's 32-bit pixel buffer: 5x7 text, the tactical HUD boxes,
 * the top-right input panel, a pointer arrow and tile corner brackets. Each routine wraps the
 * buffer in an Image, whose put and row clip every write, so positions may lie partly or wholly
 * off-screen. The HUD and the input panel place their text through draw_text_5x7 at fixed pixel
 * positions laid out for the 240 x 160 frame.
 */
#include "shell/overlays.h"

#include <algorithm>
#include <string>

#include "core/hud_probe.h"
#include "shell/font_5x7.h"

namespace {

struct Image {
    uint32_t* pixels;
    int32_t width, height;

    bool valid() const { return pixels != nullptr && width > 0 && height > 0; }
    // Coordinates arrive as 64-bit values, so offsets added to int32 positions reach the bounds
    // check without wrapping; the index is built in size_t so that y * width cannot overflow int.
    void put(int64_t x, int64_t y, uint32_t colour) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
    }
    // Columns x0..x1 (inclusive) of row y.
    void row(int64_t y, int64_t x0, int64_t x1, uint32_t colour) const {
        if (y < 0 || y >= height) return;
        // A span lying wholly left or right of the image ends up with x0 > x1 after clamping and
        // draws nothing.
        x0 = std::max<int64_t>(x0, 0);
        x1 = std::min<int64_t>(x1, int64_t(width) - 1);
        if (x0 > x1) return;
        uint32_t* line = pixels + size_t(y) * size_t(width);
        std::fill(line + x0, line + x1 + 1, colour);
    }
    // A box of rows y0..y1 filled, with accent lines on its top and bottom rows.
    void framed_box(int64_t x0, int64_t x1, int64_t y0, int64_t y1, uint32_t fill, uint32_t accent) const {
        // The fill covers every row first and the accent then overwrites the top and bottom rows;
        // when y0 equals y1 the single row ends in the accent colour.
        for (int64_t y = y0; y <= y1; ++y) row(y, x0, x1, fill);
        row(y0, x0, x1, accent);
        row(y1, x0, x1, accent);
    }
};

constexpr const char* kArrowRows[14] = {
    "X",          "XX",        "XOX",       "XOOX",      "XOOOX",      "XOOOOX",    "XOOOOOX",
    "XOOOOOOX",   "XOOOOOOOX", "XOOOOXXXXX", "XOOX XOX", "XOX   XOX", "XX    XOX", "X      XX",
};

struct KeyBox {
    char label;
    GbaKeys mask;
};

constexpr KeyBox kInputDisplayKeys[10] = {
    {'^', 0x040}, {'v', 0x080}, {'<', 0x020}, {'>', 0x010}, {'A', 0x001},
    {'B', 0x002}, {'L', 0x200}, {'R', 0x100}, {'S', 0x008}, {'s', 0x004},
};

}  // namespace

void draw_text_5x7(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, std::string_view text,
                   uint32_t colour) {
    const Image image{pixels, width, height};
    if (!image.valid()) return;
    int64_t pen = x;
    for (const char ch : text) {
        if (pen >= width) break;  // nothing further can land inside
        // Bytes 32..127 index glyph ch - 32, so a space is glyph 0; control bytes and, through the
        // signed char test, bytes 128 and up also take glyph 0.
        const int glyph = static_cast<signed char>(ch) >= 32 ? static_cast<unsigned char>(ch) - 32 : 0;
        for (int c = 0; c < 5; ++c) {
            const uint8_t bits = font_5x7[glyph][c];
            for (int r = 0; r < 7; ++r) {
                if (bits & (1u << r)) image.put(pen + c, int64_t(y) + r, colour);
            }
        }
        pen += 6;
    }
}

void draw_tactical_hud(uint32_t* pixels, int32_t width, int32_t height, const ProbeState& probe) {
    const Image image{pixels, width, height};
    if (!image.valid()) return;

    // The cursor box spans columns 4..99 and rows 2..14; its text starts at row 5, so the seven
    // glyph rows 5..11 stay between the accent rows.
    if (probe.cursor_found) {
        image.framed_box(4, 99, 2, 14, kOverlayPanelFill, kOverlayAccent);
        const std::string text = "CUR " + std::to_string(probe.cursor_x) + "," + std::to_string(probe.cursor_y);
        draw_text_5x7(pixels, width, height, 8, 5, text, kOverlayCursorText);
    }

    const UnitInfo& unit = probe.unit;
    // Without a valid unit nothing more is drawn, so a valid forecast on its own shows neither box
    // nor damage line.
    if (!unit.valid) return;
    // Rows 122..157 hold three text rows at 126, 137 and 148, 11 pixels apart; text is clipped
    // only at the image edge, not at the box.
    image.framed_box(4, 235, 122, 157, kOverlayPanelFill, kOverlayUnitAccent);
    std::string line = unit.name + " [" + unit.kind + "] HP:" + std::to_string(unit.hp) + "/10";
    if (unit.ammo_max > 0) line += " AMMO:" + std::to_string(unit.ammo);
    line += " FUEL:" + std::to_string(unit.fuel);
    draw_text_5x7(pixels, width, height, 8, 126, line, kOverlayUnitText);

    const Forecast& forecast = probe.forecast;
    if (forecast.valid) {
        const std::string damage = "DMG VS " + forecast.defender + ": " + std::to_string(forecast.damage_min) + "%-" +
                                   std::to_string(forecast.damage_max) + "% | CNTR: " +
                                   std::to_string(forecast.counter) + "%";
        draw_text_5x7(pixels, width, height, 8, 137, damage, kOverlayUnitAccent);
    }
    const std::string terrain =
        "TERRAIN: " + unit.terrain + " | MOVE: " + std::to_string(unit.move) + " (" + unit.move_text + ")";
    draw_text_5x7(pixels, width, height, 8, 148, terrain, kOverlayTerrainText);
}

void draw_input_display(uint32_t* pixels, int32_t width, int32_t height, GbaKeys keys, uint64_t frame, bool recording,
                        bool playing) {
    const Image image{pixels, width, height};
    if (!image.valid()) return;

    const std::string frame_text = "F" + std::to_string(frame);
    const std::string_view mode_text = recording ? "REC" : playing ? "PLAY" : "";
    const int64_t mode_width = mode_text.empty() ? 0 : 6 * int64_t(mode_text.size()) + 8;
    // Leaves room for both texts and the key strip: width 240, frame 1234 ("F1234", 30 pixels) and
    // REC (26) give x0 = 240 - 30 - 26 - 123 = 61, mode text at 64, frame text from 90 to 120 =
    // width - 120.
    const int64_t x0 = int64_t(width) - 6 * int64_t(frame_text.size()) - mode_width - 123;
    // When the texts would push the panel past the left edge, the whole panel is skipped rather
    // than clipped.
    if (x0 < 0) return;

    image.framed_box(x0, int64_t(width) - 4, 2, 14, kOverlayPanelFill, kOverlayAccent);
    const int32_t text_x = int32_t(x0) + 3;
    if (!mode_text.empty()) {
        draw_text_5x7(pixels, width, height, text_x, 5, mode_text, recording ? kOverlayRecText : kOverlayCursorText);
    }
    draw_text_5x7(pixels, width, height, text_x + int32_t(mode_width), 5, frame_text, kOverlayFrameText);

    const int32_t first_box = width - 116;  // 4 pixels after the frame text
    for (int i = 0; i < 10; ++i) {
        // Boxes are 10 pixels wide on an 11-pixel pitch, so the tenth runs from width - 17 to
        // width - 8, inside the panel that ends at width - 4.
        const int32_t left = first_box + 11 * i;
        const bool down = (keys & kInputDisplayKeys[i].mask) != 0;
        for (int32_t y = 4; y <= 12; ++y) image.row(y, left, left + 9, down ? kOverlayKeyDown : kOverlayKeyUp);
        const char label[1] = {kInputDisplayKeys[i].label};
        draw_text_5x7(pixels, width, height, left + 3, 5, std::string_view(label, 1),
                      down ? kOverlayUnitText : kOverlayKeyUpLabel);
    }
}

void draw_mouse_arrow(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y) {
    const Image image{pixels, width, height};
    if (!image.valid()) return;
    for (int r = 0; r < 14; ++r) {
        const std::string_view row = kArrowRows[r];
        for (size_t c = 0; c < row.size(); ++c) {
            // Row 0's single 'X' at column 0 puts the tip at (x, y); spaces leave the pixel as it
            // was.
            if (row[c] == 'X') image.put(int64_t(x) + int64_t(c), int64_t(y) + r, kArrowOutline);
            else if (row[c] == 'O') image.put(int64_t(x) + int64_t(c), int64_t(y) + r, kArrowFill);
        }
    }
}

void draw_tile_brackets(uint32_t* pixels, int32_t width, int32_t height, int32_t tile_x, int32_t tile_y,
                        uint32_t scroll_x, uint32_t scroll_y, uint32_t colour) {
    const Image image{pixels, width, height};
    if (!image.valid()) return;
    // Screen position of the tile, in 32-bit wrap-around arithmetic.
    const int32_t ox = static_cast<int32_t>(static_cast<uint32_t>(tile_x) * 16u - scroll_x);
    const int32_t oy = static_cast<int32_t>(static_cast<uint32_t>(tile_y) * 16u - scroll_y);
    // For example tile_x 0 with scroll_x 8 gives 0u - 8, which wraps and converts to -8, so the
    // tile's right half shows; a tile is skipped only when all 16 of its columns or rows are
    // off-screen.
    if (ox < -15 || ox >= width || oy < -15 || oy >= height) return;
    // Pass i draws pixel i of all eight 4-pixel arms, columns 0..3 and 12..15 on rows 0 and 15 and
    // rows 0..3 and 12..15 on columns 0 and 15, so each corner pixel is written twice.
    for (int i = 0; i < 4; ++i) {
        // Horizontal arms on the top and bottom rows, vertical arms on the left and right columns.
        image.put(ox + i, oy, colour);
        image.put(ox + 12 + i, oy, colour);
        image.put(ox + i, oy + 15, colour);
        image.put(ox + 12 + i, oy + 15, colour);
        image.put(ox, oy + i, colour);
        image.put(ox + 15, oy + i, colour);
        image.put(ox, oy + 12 + i, colour);
        image.put(ox + 15, oy + 12 + i, colour);
    }
}
