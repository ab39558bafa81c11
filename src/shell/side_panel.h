#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "shell/view_layout.h"

struct FrameStatus;

// One line of the side panel.
struct SidebarLine {
    std::string text;
    uint8_t style = 0;  // kSidebarNormal or kSidebarHeader
};

inline constexpr uint8_t kSidebarNormal = 0;
inline constexpr uint8_t kSidebarHeader = 1;

// Panel colours, 0x00RRGGBB.
inline constexpr uint32_t kPanelBackground = 0x0D1117;
inline constexpr uint32_t kPanelAccent = 0x4A90E2;     // strip along the left edge
inline constexpr uint32_t kPanelSeparator = 0x2D3746;  // rule under a header
inline constexpr uint32_t kPanelText = 0xDCE4EE;
inline constexpr uint32_t kPanelHeaderText = 0xF5A623;

// The panel's lines for one pass, in display order: headers and "LABEL     value" lines.
std::vector<SidebarLine> build_sidebar_lines(const FrameStatus& status);

// Paints the whole panel for `status` into `panel`: background, accent strip, and the lines
// from the top (20 pixels a line, 28 a header with a rule under it); text below the bottom
// edge is cut off and text wider than the panel is shortened in the middle.
void paint_sidebar_panel(kqp::Surface& panel, const FrameStatus& status);

// The panel's own surface, kept between passes and re-created when the panel's size changes,
// with the lines it shows.
struct SidePanelCache {
    std::unique_ptr<kqp::Surface> surface;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<SidebarLine> painted_lines;
};

// Brings the cache's surface (made or re-sized to width x height as needed) to what
// paint_sidebar_panel gives for `status`, redrawing only the lines that changed since the last
// call, and gives it. An empty size creates nothing and gives null; so does a surface that
// cannot be made, and the next call tries again.
const kqp::Surface* update_sidebar_panel(SidePanelCache& cache, const FrameStatus& status, int32_t width,
                                         int32_t height);

// update_sidebar_panel for the size of `layout.sidebar`, then the panel copied into `target`
// at that rectangle; nothing is drawn when there is no panel surface.
void render_sidebar_panel(SidePanelCache& cache, kqp::Surface& target, const FrameStatus& status,
                          const ViewLayout& layout);
