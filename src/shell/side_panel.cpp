/*
 * Builds the side panel's text lines from a FrameStatus and paints them onto a surface, either
 * fully or by redrawing only what changed. build_sidebar_lines turns the status into an ordered
 * list of header and normal lines, and band_height gives each line's vertical extent so every
 * painter places lines the same way. update_sidebar_panel keeps a SidePanelCache holding the
 * surface and the lines last painted. It repaints everything when the surface is new and otherwise
 * compares the old lines with the new.
 */
#include "shell/side_panel.h"

#include <cmath>
#include <cstdio>

#include "core/frame_status.h"

namespace {

// Bit masks tested against FrameStatus::keys; a set bit shows that key as held.
constexpr GbaKeys kKeyA = 0x0001, kKeyB = 0x0002, kKeyStart = 0x0008, kKeyRight = 0x0010, kKeyLeft = 0x0020,
                  kKeyUp = 0x0040, kKeyDown = 0x0080, kKeyR = 0x0100, kKeyL = 0x0200;

// Rounds half up and truncates to 32 bits, saturating outside the range (NaN gives 0).
int32_t rounded_seconds(double seconds) {
    // Adding 0.5 before the cast rounds positive values half up, e.g. 2.5 gives 3, while negatives
    // truncate toward zero, so -2.5 gives -2.
    const double v = seconds + 0.5;
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Always 11 characters, directions then buttons; with Up and A held it gives "^--- A-----".
std::string input_text(GbaKeys keys) {
    auto key = [keys](GbaKeys mask, const char* held, const char* released) { return (keys & mask) ? held : released; };
    std::string s;
    s += key(kKeyUp, "^", "-");
    s += key(kKeyDown, "v", "-");
    s += key(kKeyLeft, "<", "-");
    s += key(kKeyRight, ">", "-");
    s += ' ';
    s += key(kKeyA, "A", "-");
    s += key(kKeyB, "B", "-");
    s += key(kKeyL, "L", "-");
    s += key(kKeyR, "R", "-");
    s += key(kKeyStart, "ST", "--");
    return s;
}

}  // namespace

std::vector<SidebarLine> build_sidebar_lines(const FrameStatus& status) {
    using std::to_string;
    std::vector<SidebarLine> lines;
    auto header = [&lines](std::string text) { lines.push_back({std::move(text), kSidebarHeader}); };
    auto line = [&lines](std::string text) { lines.push_back({std::move(text), kSidebarNormal}); };

    header("TACTICAL CONSOLE");
    line(std::string("MODE      ") +
         (status.rewinding ? "<< REWIND" : status.fast_forward ? ">> FAST FWD" : "NORMAL"));
    line(std::string("VIEW      ") + (status.map_view ? "MAP COMMAND" : "-"));
    line("CURSOR    " +
         (status.cursor_known ? "(" + to_string(status.cursor_x) + ", " + to_string(status.cursor_y) + ")" : "-"));

    header("TIME CONTROL");
    line("UNDO      " + to_string(status.undo_depth) + "/" + to_string(status.undo_capacity) + " orders (Ctrl+Z)");
    line("REWIND    " + to_string(status.rewind_depth) + " states, " +
         to_string(rounded_seconds(status.rewind_window_seconds)) + "s window");

    header("ENGINE");
    char speed[64];
    std::snprintf(speed, sizeof speed, "%.0f%%  %.0f fps", status.speed_percent, status.fps);
    line(std::string("SPEED     ") + speed);
    line("FRAMES    " + to_string(status.frames));

    // The replay section appears only while recording or playing, and recording takes precedence
    // for the line shown.
    if (status.recording || status.playing) {
        header("REPLAY");
        if (status.recording) line("RECORDING  frame " + to_string(status.replay_frame));
        else line("PLAYBACK   " + to_string(status.replay_frame) + "/" + to_string(status.replay_total));
    }

    line("INPUT     " + input_text(status.keys));
    if (status.cheat_count > 0) line("CHEATS    " + to_string(status.cheat_count) + " code(s) active");

    const Forecast& forecast = status.forecast;
    // The forecast header and its two lines are left out entirely when the forecast is not valid,
    // which changes the panel's shape.
    if (forecast.valid) {
        header("FORECAST");
        line(forecast.attacker + " vs " + forecast.defender);
        line("DMG " + to_string(forecast.damage_min) + "-" + to_string(forecast.damage_max) + "%  CNTR " +
             to_string(forecast.counter) + "%");
    }
    return lines;
}

namespace {

constexpr int kFirstLineTop = 14;
constexpr int kLineStep = 20;
constexpr int kHeaderDrop = 8;  // a header's text starts this much lower, its rule 16 below that

// Normal lines take 20 rows and headers 28, so a panel with one header and two lines ends at 14 +
// 28 + 40 = 82.
int band_height(const SidebarLine& line) { return line.style == kSidebarHeader ? kLineStep + kHeaderDrop : kLineStep; }

// Draws one line whose band (the rows it owns) starts at `band_top`.
void draw_line(kqp::Surface& panel, const SidebarLine& line, int band_top) {
    const int w = panel.width();
    const bool is_header = line.style == kSidebarHeader;
    int y = band_top;
    if (is_header) {
        // The one-row rule sits 24 rows below the band top, 16 below the header text and still
        // inside the 28-row band.
        panel.fill({14, y + 24, w - 14, y + 25}, kPanelSeparator);
        y += kHeaderDrop;
    }
    // A line starting below the bottom edge would be cut off entirely.
    if (y < panel.height()) panel.draw_text({14, y, w, y + 24}, line.text, is_header, is_header ? kPanelHeaderText : kPanelText);
}

void clear_rows(kqp::Surface& panel, int top, int bottom) {
    panel.fill({2, top, panel.width(), bottom}, kPanelBackground);
}

void paint_all(kqp::Surface& panel, const std::vector<SidebarLine>& lines) {
    const int w = panel.width(), h = panel.height();
    // Background over the whole panel, then the two-column accent strip; clear_rows starts at
    // column 2, so later partial clears leave the strip intact.
    panel.fill({0, 0, w, h}, kPanelBackground);
    panel.fill({0, 0, 2, h}, kPanelAccent);
    int y = kFirstLineTop;
    for (const SidebarLine& line : lines) {
        draw_line(panel, line, y);
        y += band_height(line);
    }
}

bool same_line(const SidebarLine& a, const SidebarLine& b) { return a.style == b.style && a.text == b.text; }

// Brings a panel that shows `before` to what a full paint of `after` gives. A line's text stays
// inside its band (a 15-pixel font in 20 rows), so only the bands of changed lines are
// cleared and drawn again; when lines come or go, everything from the first difference down.
void repaint_changes(kqp::Surface& panel, const std::vector<SidebarLine>& before, const std::vector<SidebarLine>& after) {
    // Same shape means equal counts and the same style at each index, so every band keeps its
    // position and changed lines can be redrawn in place.
    bool same_shape = before.size() == after.size();
    for (size_t i = 0; same_shape && i < after.size(); ++i) same_shape = before[i].style == after[i].style;

    int y = kFirstLineTop;
    for (size_t i = 0; i < after.size(); ++i) {
        const int next = y + band_height(after[i]);
        // A line needs drawing when it has no counterpart in before or differs in text or style.
        if (i >= before.size() || !same_line(before[i], after[i])) {
            if (!same_shape) {
                // Band positions from here down may have moved, so the rest of the panel is
                // cleared and every remaining line drawn again in one pass.
                clear_rows(panel, y, panel.height());
                for (size_t j = i; j < after.size(); ++j) {
                    draw_line(panel, after[j], y);
                    y += band_height(after[j]);
                }
                return;
            }
            clear_rows(panel, y, next);
            draw_line(panel, after[i], y);
        }
        y = next;
    }
    // Reached with a different shape only when after matches a prefix of before, so the rows below
    // the last line still hold old text.
    if (!same_shape) clear_rows(panel, y, panel.height());  // lines that went away at the end
}

}  // namespace

void paint_sidebar_panel(kqp::Surface& panel, const FrameStatus& status) {
    paint_all(panel, build_sidebar_lines(status));
}

const kqp::Surface* update_sidebar_panel(SidePanelCache& cache, const FrameStatus& status, int32_t width,
                                         int32_t height) {
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<SidebarLine> lines = build_sidebar_lines(status);
    // A missing surface or a size change forces a fresh surface and a full paint; painted_lines is
    // cleared so no old line list outlives a failed creation.
    if (!cache.surface || cache.width != width || cache.height != height) {
        cache.surface = kqp::Surface::create(width, height);
        // On failure, width and height drop to 0 and surface stays null, so the next call tries
        // creation again.
        cache.width = cache.surface ? width : 0;
        cache.height = cache.surface ? height : 0;
        cache.painted_lines.clear();
        if (!cache.surface) return nullptr;
        paint_all(*cache.surface, lines);
    } else {
        // The surface already shows painted_lines, so only the differences are drawn.
        repaint_changes(*cache.surface, cache.painted_lines, lines);
    }
    // Kept as the baseline for the next call's comparison.
    cache.painted_lines = std::move(lines);
    return cache.surface.get();
}

void render_sidebar_panel(SidePanelCache& cache, kqp::Surface& target, const FrameStatus& status,
                          const ViewLayout& layout) {
    const ViewRect& r = layout.sidebar;
    // A null panel, from an empty rectangle or a failed surface, skips the blit.
    if (const kqp::Surface* panel = update_sidebar_panel(cache, status, r.width, r.height))
        target.blit(r.x, r.y, r.width, r.height, *panel);
}
