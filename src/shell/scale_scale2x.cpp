/*
 * Doubles an image in each direction with the Scale2x rule: every source pixel E becomes a 2x2
 * block. A corner takes a side neighbour's value only when the two neighbours meeting at that
 * corner are equal and both the above/below pair and the left/right pair differ; otherwise the
 * block repeats E.
 */
#include "shell/scalers.h"

#include <algorithm>

void scale_scale2x(const uint32_t* src, int32_t width, int32_t height, uint32_t* dst) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) return;
    const size_t w = static_cast<size_t>(width);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* above = src + static_cast<size_t>(std::max(y - 1, 0)) * w;
        const uint32_t* here = src + static_cast<size_t>(y) * w;
        const uint32_t* below = src + static_cast<size_t>(std::min(y + 1, height - 1)) * w;
        // Output rows are 2*width wide, so source row y fills output rows 2y and 2y+1; with width
        // 3, row 1 starts at offset 12.
        uint32_t* out0 = dst + static_cast<size_t>(2 * y) * 2 * w;
        uint32_t* out1 = out0 + 2 * w;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t b = above[x], h = below[x], e = here[x];
            const uint32_t d = here[std::max(x - 1, 0)], f = here[std::min(x + 1, width - 1)];
            uint32_t e0 = e, e1 = e, e2 = e, e3 = e;
            if (b != h && d != f) {
                e0 = d == b ? d : e;
                e1 = b == f ? f : e;
                e2 = d == h ? d : e;
                e3 = h == f ? f : e;
            }
            out0[2 * x] = e0;
            out0[2 * x + 1] = e1;
            out1[2 * x] = e2;
            out1[2 * x + 1] = e3;
        }
    }
}
