/*
 * Nearest-neighbour integer upscaling: each source row is widened once into the first of its
 * factor output rows, which is then copied into the remaining factor - 1 rows.
 */
#include "shell/scalers.h"

#include <algorithm>

void upscale_integer(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height, int32_t factor) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0 || factor <= 0) return;
    const size_t out_width = static_cast<size_t>(width) * static_cast<size_t>(factor);
    for (int32_t y = 0; y < height; ++y) {
        // With factor 3 and width 4, out_width is 12 and source row 2 starts at output offset 72.
        uint32_t* first = dst + static_cast<size_t>(y) * static_cast<size_t>(factor) * out_width;
        const uint32_t* in = src + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            std::fill_n(first + static_cast<size_t>(x) * static_cast<size_t>(factor), factor, in[x]);
        }
        for (int32_t k = 1; k < factor; ++k) std::copy_n(first, out_width, first + static_cast<size_t>(k) * out_width);
    }
}
