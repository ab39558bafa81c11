#pragma once
#include <cstdint>

// A rectangle in client pixels; empty when its width or height is 0 or less.
struct ViewRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const ViewRect&) const = default;
};

struct ViewLayout {
    ViewRect picture;
    ViewRect sidebar;
    bool sidebar_visible = false;
};

constexpr int32_t kSidebarWidth = 280;
constexpr int32_t kSidebarMinClientWidth = 700;
constexpr int32_t kStretchAspectMode = 5;

// Picture ratio (width / height) of an aspect mode; unknown modes act as mode 0. Not for mode 5.
double aspect_ratio_of(int32_t mode);
// The picture rectangle for a client area without a side panel.
ViewRect fit_aspect_rect(int32_t width, int32_t height, int32_t mode);
// The picture and, when wanted and there is room, the 280-pixel side panel on the right.
ViewLayout compute_sidebar_layout(int32_t width, int32_t height, bool sidebar, int32_t mode);
