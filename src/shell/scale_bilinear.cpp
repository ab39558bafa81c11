#include "shell/scalers.h"

#include <cstddef>
#include <vector>

namespace {

constexpr uint32_t kRedBlue = 0x00FF00FFu;
constexpr uint32_t kGreen = 0x0000FF00u;

// Rounds packed sums of weight 16 back to bytes; top byte 0xFF.
inline uint32_t pack(uint32_t sum_rb, uint32_t sum_g) {
    return 0xFF000000u | (((sum_rb + 0x00080008u) >> 4) & kRedBlue) | (((sum_g + 0x800u) >> 4) & kGreen);
}

// One output row from a row of vertically blended columns (weight 4 each). Between columns
// m and m + 1 lie the odd output 2m + 1 (3:1) and the even output 2m + 2 (1:3); the first
// and last outputs blend an edge column with itself.
void blend_columns(const uint32_t* __restrict rb, const uint32_t* __restrict g, size_t width,
                   uint32_t* __restrict out) {
    out[0] = pack(4 * rb[0], 4 * g[0]);
    for (size_t m = 0; m + 1 < width; ++m) {
        out[2 * m + 1] = pack(3 * rb[m] + rb[m + 1], 3 * g[m] + g[m + 1]);
        out[2 * m + 2] = pack(rb[m] + 3 * rb[m + 1], g[m] + 3 * g[m + 1]);
    }
    out[2 * width - 1] = pack(4 * rb[width - 1], 4 * g[width - 1]);
}

// The rows of weight 4 for the even (1:3 with the row above) and odd (3:1 with the row below)
// outputs of the middle row.
void blend_rows(const uint32_t* __restrict up, const uint32_t* __restrict mid, const uint32_t* __restrict down,
                size_t width, uint32_t* __restrict even_rb, uint32_t* __restrict even_g,
                uint32_t* __restrict odd_rb, uint32_t* __restrict odd_g) {
    for (size_t x = 0; x < width; ++x) {
        const uint32_t mid_rb = 3 * (mid[x] & kRedBlue), mid_g = 3 * (mid[x] & kGreen);
        even_rb[x] = (up[x] & kRedBlue) + mid_rb;
        even_g[x] = (up[x] & kGreen) + mid_g;
        odd_rb[x] = mid_rb + (down[x] & kRedBlue);
        odd_g[x] = mid_g + (down[x] & kGreen);
    }
}

}  // namespace

void scale_bilinear_2x(const uint32_t* src, int32_t width, int32_t height, uint32_t* dst) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) return;
    // Red and blue are packed in one word, green apart. Each channel sum stays below 4 x 255
    // after the vertical pass and below 16 x 255 < 4,096 after the horizontal one, so the
    // packed channels never carry into each other.
    // Kept between calls: a frame of an unchanged size allocates nothing.
    const size_t w = static_cast<size_t>(width);
    thread_local std::vector<uint32_t> rows;
    rows.resize(4 * w);
    uint32_t* even_rb = rows.data();
    uint32_t* even_g = even_rb + w;
    uint32_t* odd_rb = even_g + w;
    uint32_t* odd_g = odd_rb + w;
    const size_t out_width = 2 * w;
    for (int32_t k = 0; k < height; ++k) {
        const uint32_t* up = src + static_cast<size_t>(k > 0 ? k - 1 : 0) * w;
        const uint32_t* mid = src + static_cast<size_t>(k) * w;
        const uint32_t* down = src + static_cast<size_t>(k + 1 < height ? k + 1 : height - 1) * w;
        blend_rows(up, mid, down, w, even_rb, even_g, odd_rb, odd_g);
        uint32_t* out = dst + 2 * static_cast<size_t>(k) * out_width;
        blend_columns(even_rb, even_g, w, out);
        blend_columns(odd_rb, odd_g, w, out + out_width);
    }
}
