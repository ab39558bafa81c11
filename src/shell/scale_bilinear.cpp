#include "shell/scalers.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kRedBlue = 0x00FF00FFu;
constexpr uint32_t kGreen = 0x0000FF00u;

// The two source indices and weights (summing to 4) for output index o of a doubled axis.
struct Taps {
    int32_t a, b;
    uint32_t wa, wb;
};

Taps taps_for(int32_t o, int32_t len) {
    const int32_t m = o / 2;
    if (o % 2 == 0) return {std::max(m - 1, 0), m, 1, 3};
    return {m, std::min(m + 1, len - 1), 3, 1};
}

}  // namespace

void scale_bilinear_2x(const uint32_t* src, int32_t width, int32_t height, uint32_t* dst) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) return;
    // One row of vertically blended columns, red and blue packed in one word, green apart.
    // Each channel sum stays below 4 x 255 here and below 16 x 255 < 4,096 after the
    // horizontal pass, so the packed channels never carry into each other.
    // Kept between calls: a frame of an unchanged size allocates nothing.
    thread_local std::vector<uint32_t> rb, g;
    thread_local std::vector<Taps> columns;
    rb.resize(static_cast<size_t>(width));
    g.resize(static_cast<size_t>(width));
    columns.resize(static_cast<size_t>(width) * 2);
    for (int32_t x = 0; x < width * 2; ++x) columns[static_cast<size_t>(x)] = taps_for(x, width);

    const size_t out_width = static_cast<size_t>(width) * 2;
    for (int32_t y = 0; y < height * 2; ++y) {
        const Taps row = taps_for(y, height);
        const uint32_t* ra = src + static_cast<size_t>(row.a) * static_cast<size_t>(width);
        const uint32_t* rbw = src + static_cast<size_t>(row.b) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = ra[x], q = rbw[x];
            rb[static_cast<size_t>(x)] = row.wa * (p & kRedBlue) + row.wb * (q & kRedBlue);
            g[static_cast<size_t>(x)] = row.wa * (p & kGreen) + row.wb * (q & kGreen);
        }
        uint32_t* out = dst + static_cast<size_t>(y) * out_width;
        for (size_t x = 0; x < out_width; ++x) {
            const Taps& c = columns[x];
            const uint32_t sum_rb = c.wa * rb[static_cast<size_t>(c.a)] + c.wb * rb[static_cast<size_t>(c.b)];
            const uint32_t sum_g = c.wa * g[static_cast<size_t>(c.a)] + c.wb * g[static_cast<size_t>(c.b)];
            out[x] = 0xFF000000u | (((sum_rb + 0x00080008u) >> 4) & kRedBlue) | (((sum_g + 0x800u) >> 4) & kGreen);
        }
    }
}
