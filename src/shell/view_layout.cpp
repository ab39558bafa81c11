/*
 * Computes where the picture and the optional side panel sit in the client area. The picture is
 * fitted to a fixed width/height ratio chosen by aspect mode, or stretched to the whole area in
 * mode 5.
 */
#include "shell/view_layout.h"

namespace {

// Largest rectangle of the ratio centred in width x height.
ViewRect fit_ratio(int32_t width, int32_t height, double ratio) {
    ViewRect r;
    // A wider area keeps the full height and centres horizontally; e.g. 1000x500 at ratio 1.5
    // gives 750x500 at x 125.
    if (static_cast<double>(width) / static_cast<double>(height) > ratio) {
        r.height = height;
        r.width = static_cast<int32_t>(height * ratio + 0.5);
        r.x = (width - r.width) / 2;
    } else {
        r.width = width;
        r.height = static_cast<int32_t>(width / ratio + 0.5);
        r.y = (height - r.height) / 2;
    }
    return r;
}

}  // namespace

double aspect_ratio_of(int32_t mode) {
    switch (mode) {
        case 1: return 4.0 / 3.0;
        case 2: return 16.0 / 9.0;
        case 3: return 7.0 / 3.0;
        case 4: return 2.1;
        default: return 1.5;
    }
}

ViewRect fit_aspect_rect(int32_t width, int32_t height, int32_t mode) {
    if (width <= 0 || height <= 0) return {};
    if (mode == kStretchAspectMode) return {0, 0, width, height};
    return fit_ratio(width, height, aspect_ratio_of(mode));
}

ViewLayout compute_sidebar_layout(int32_t width, int32_t height, bool sidebar, int32_t mode) {
    ViewLayout layout;
    if (width <= 0 || height <= 0) return layout;
    if (sidebar && mode != kStretchAspectMode && width >= kSidebarMinClientWidth) {
        const int32_t area_width = width - kSidebarWidth;
        // With the panel, the picture always uses ratio 1.5 whatever the mode; a 960x640 client
        // gives a 680-wide area and a 680x453 picture at y 93.
        layout.picture = fit_ratio(area_width, height, 1.5);
        layout.sidebar = {area_width, 0, kSidebarWidth, height};
        layout.sidebar_visible = true;
    } else {
        layout.picture = fit_aspect_rect(width, height, mode);
    }
    return layout;
}
