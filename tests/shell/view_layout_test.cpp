/*
 * Checks the picture and side panel rectangles that fit_aspect_rect and compute_sidebar_layout
 * produce, using tables of client sizes and aspect modes and a sweep over a grid of sizes. Each
 * table row is a client width and height, a mode and the exact rectangles expected, and the loops
 * report the size and mode of any row that fails. The last test checks a single rule instead of
 * exact values: the picture always lies inside the client, and inside the area left of the
 * 280-pixel panel when the panel is shown.
 */
#include "shell/view_layout.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print a ViewRect as {x, y, width, height} in failure messages instead of raw bytes.
static std::ostream& operator<<(std::ostream& os, const ViewRect& r) {
    return os << '{' << r.x << ", " << r.y << ", " << r.width << ", " << r.height << '}';
}

namespace {

// One row: client size, mode, and the rectangle fit_aspect_rect must return; a default ViewRect is
// the empty result expected for zero or negative sizes.
struct FitCase {
    int32_t width, height, mode;
    ViewRect expected;
};

TEST(FitAspectRect, PicturesForClientSizesAndModes) {
    // Worked row: 1280x640 in mode 0 keeps the height, so the width is 640*3/2 = 960 and x =
    // (1280-960)/2 = 160; 1000x1000 in mode 2 gives 1000*9/16 = 562.5, kept as 563, and y =
    // (1000-563)/2 = 218.
    const FitCase cases[] = {
        {960, 640, 0, {0, 0, 960, 640}},
        {1280, 640, 0, {160, 0, 960, 640}},   // wider than 3:2: bars left and right
        {960, 720, 1, {0, 0, 960, 720}},
        {1152, 648, 2, {0, 0, 1152, 648}},
        {1000, 1000, 2, {0, 218, 1000, 563}},  // taller than 16:9: bars above and below
        {1260, 540, 3, {0, 0, 1260, 540}},
        {1134, 540, 4, {0, 0, 1134, 540}},
        {800, 600, 9, {0, 33, 800, 533}},      // unknown mode acts as 3:2
        {800, 600, -1, {0, 33, 800, 533}},
        {1, 1000, 0, {0, 499, 1, 1}},
        {700, 400, 5, {0, 0, 700, 400}},       // stretch fills the client
        {3, 7, 5, {0, 0, 3, 7}},
        {0, 640, 0, {}},
        {960, 0, 5, {}},
        {-5, 640, 0, {}},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(fit_aspect_rect(c.width, c.height, c.mode), c.expected)
            << c.width << "x" << c.height << " mode " << c.mode;
    }
}

// One row for compute_sidebar_layout: client size, whether the panel is wanted, mode, and the
// expected picture, panel and visibility.
struct LayoutCase {
    int32_t width, height;
    bool wanted;
    int32_t mode;
    ViewRect picture, sidebar;
    bool visible;
};

TEST(ComputeSidebarLayout, PanelShownOnlyWhenWantedWideEnoughAndNotStretched) {
    // Worked row: 960x640 with the panel leaves 960-280 = 680 for the picture, 680*2/3 = 453 high
    // at y = (640-453)/2 = 93, and the panel takes x = 680 at full height; at 699 wide the panel
    // is dropped and the whole width is used.
    const LayoutCase cases[] = {
        {960, 640, true, 0, {0, 93, 680, 453}, {680, 0, 280, 640}, true},
        {1260, 540, true, 3, {85, 0, 810, 540}, {980, 0, 280, 540}, true},  // 3:2 in the area, not 21:9
        {1152, 648, true, 2, {0, 33, 872, 581}, {872, 0, 280, 648}, true},
        {700, 400, true, 0, {0, 60, 420, 280}, {420, 0, 280, 400}, true},   // narrowest client with panel
        {700, 400, true, 9, {0, 60, 420, 280}, {420, 0, 280, 400}, true},
        {699, 640, true, 0, {0, 87, 699, 466}, {}, false},
        {700, 400, true, 5, {0, 0, 700, 400}, {}, false},
        {480, 320, true, 0, {0, 0, 480, 320}, {}, false},
        {960, 640, false, 0, {0, 0, 960, 640}, {}, false},
        {960, 720, false, 1, {0, 0, 960, 720}, {}, false},
        {0, 640, true, 0, {}, {}, false},
        {960, -1, true, 0, {}, {}, false},
    };
    for (const LayoutCase& c : cases) {
        const ViewLayout layout = compute_sidebar_layout(c.width, c.height, c.wanted, c.mode);
        EXPECT_EQ(layout.picture, c.picture) << c.width << "x" << c.height << " mode " << c.mode;
        EXPECT_EQ(layout.sidebar, c.sidebar) << c.width << "x" << c.height << " mode " << c.mode;
        EXPECT_EQ(layout.sidebar_visible, c.visible) << c.width << "x" << c.height << " mode " << c.mode;
    }
}

// Sweeps 41 widths and 27 heights, every mode from -1 to 6 including ones outside the table, and
// both panel wishes.
TEST(ComputeSidebarLayout, PictureNeverLeavesItsArea) {
    for (int32_t w = 1; w <= 1500; w += 37) {
        for (int32_t h = 1; h <= 1100; h += 41) {
            for (int32_t mode = -1; mode <= 6; ++mode) {
                for (bool wanted : {false, true}) {
                    const ViewLayout l = compute_sidebar_layout(w, h, wanted, mode);
                    // The width the picture must stay within: the client minus the 280-pixel panel
                    // when it is shown, else the whole client.
                    const int32_t area = l.sidebar_visible ? w - 280 : w;
                    // ASSERT stops at the first bad size, so one broken rule does not flood the
                    // log with thousands of failures.
                    ASSERT_GE(l.picture.x, 0);
                    ASSERT_GE(l.picture.y, 0);
                    ASSERT_LE(l.picture.x + l.picture.width, area) << w << "x" << h << " mode " << mode;
                    ASSERT_LE(l.picture.y + l.picture.height, h) << w << "x" << h << " mode " << mode;
                }
            }
        }
    }
}

}  // namespace
