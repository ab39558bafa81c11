#include "shell/scalers.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Image = std::vector<uint32_t>;

Image doubled(const Image& src, int w, int h, void (*scaler)(const uint32_t*, int32_t, int32_t, uint32_t*)) {
    Image out(size_t(4) * size_t(w) * size_t(h), 0xDEADBEEF);
    scaler(src.data(), w, h, out.data());
    return out;
}

uint32_t at(const Image& img, int width, int x, int y) { return img[size_t(y) * size_t(width) + size_t(x)]; }

// Per-channel reference of the 1/4-3/4 blend, one channel at a time.
uint32_t reference_bilinear(const Image& src, int w, int h, int X, int Y) {
    auto taps = [](int o, int len, int& a, int& b, int& wa, int& wb) {
        const int m = o / 2;
        if (o % 2 == 0) { a = m > 0 ? m - 1 : 0; b = m; wa = 1; wb = 3; }
        else { a = m; b = m + 1 < len ? m + 1 : len - 1; wa = 3; wb = 1; }
    };
    int c0, c1, wc0, wc1, r0, r1, wr0, wr1;
    taps(X, w, c0, c1, wc0, wc1);
    taps(Y, h, r0, r1, wr0, wr1);
    uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        auto ch = [&](int x, int y) { return int((src[size_t(y) * size_t(w) + size_t(x)] >> shift) & 0xFF); };
        const int sum = wr0 * wc0 * ch(c0, r0) + wr0 * wc1 * ch(c1, r0) + wr1 * wc0 * ch(c0, r1) + wr1 * wc1 * ch(c1, r1);
        out |= uint32_t((sum + 8) >> 4) << shift;
    }
    return out;
}

TEST(BilinearScaler, OneColourStaysThatColourWithOpaqueTopByte) {
    for (uint32_t colour : {0x00000000u, 0x00FFFFFFu, 0x12345678u, 0xFF808080u}) {
        const Image src(6 * 4, colour);
        const Image out = doubled(src, 6, 4, scale_bilinear_2x);
        for (uint32_t p : out) ASSERT_EQ(p, 0xFF000000u | (colour & 0x00FFFFFFu)) << std::hex << colour;
    }
}

TEST(BilinearScaler, MatchesPerChannelBlendEverywhere) {
    // Extreme channel values next to each other catch carries between packed channels.
    const int w = 5, h = 4;
    Image src(size_t(w) * h);
    const uint32_t palette[] = {0x00FFFFFF, 0x00000000, 0x00FF00FF, 0x0000FF00, 0xAB01FE80, 0x00FFFF00};
    for (size_t i = 0; i < src.size(); ++i) src[i] = palette[(i * 7 + i / 3) % 6];
    const Image out = doubled(src, w, h, scale_bilinear_2x);
    for (int Y = 0; Y < 2 * h; ++Y)
        for (int X = 0; X < 2 * w; ++X)
            ASSERT_EQ(at(out, 2 * w, X, Y), reference_bilinear(src, w, h, X, Y)) << X << "," << Y;
    EXPECT_EQ(at(out, 2 * w, 0, 0) & 0x00FFFFFF, src[0] & 0x00FFFFFF);
}

TEST(BilinearScaler, MatchesPerChannelBlendOnRandomImagesOfAnyShape) {
    // Single rows and columns, two-pixel edges, odd sizes and the console frame; random top
    // bytes must never reach the output.
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 7}, {9, 1}, {2, 2}, {2, 5}, {3, 3}, {17, 6}, {33, 13}, {240, 160}};
    std::mt19937 rng(3);
    for (const auto& [w, h] : sizes) {
        Image src(size_t(w) * size_t(h));
        for (uint32_t& p : src) {
            p = rng();
            if (rng() % 4 == 0) p |= 0x00FF00FF;  // saturated channels next to others
            if (rng() % 4 == 0) p &= 0xFF00FF00;
        }
        const Image out = doubled(src, w, h, scale_bilinear_2x);
        for (int Y = 0; Y < 2 * h; ++Y)
            for (int X = 0; X < 2 * w; ++X)
                ASSERT_EQ(at(out, 2 * w, X, Y), reference_bilinear(src, w, h, X, Y))
                    << w << "x" << h << " at " << X << "," << Y;
    }
}

TEST(BilinearScaler, HandlesOnePixelImages) {
    const Image out = doubled({0x00102030}, 1, 1, scale_bilinear_2x);
    EXPECT_EQ(out, Image(4, 0xFF102030));
}

TEST(Scale2x, OneColourIsUnchangedAtTwiceTheSize) {
    const Image src(5 * 3, 0x7F112233);
    EXPECT_EQ(doubled(src, 5, 3, scale_scale2x), Image(size_t(10) * 6, 0x7F112233));
}

TEST(Scale2x, LonePixelBecomesTwoByTwoBlock) {
    Image src(5 * 5, 0xFF000000);
    src[2 * 5 + 2] = 0xFFFFFFFF;
    const Image out = doubled(src, 5, 5, scale_scale2x);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(at(out, 10, x, y), (x / 2 == 2 && y / 2 == 2) ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
}

TEST(Scale2x, DiagonalEdgeIsSmoothedAndTopByteCounts) {
    // A = 1, . = 0:    . A      corner pixel (0,0) sees B = F = A above and to the right.
    //                  A A
    const uint32_t A = 0xFF0000FF, O = 0xFF000000;
    const Image src = {O, A, A, A};
    const Image out = doubled(src, 2, 2, scale_scale2x);
    // E=(0,0): B (clamped above) = O, H = A, D (clamped left) = O, F = A: B != H and D != F.
    EXPECT_EQ(at(out, 4, 0, 0), O);  // D == B -> D
    EXPECT_EQ(at(out, 4, 1, 0), O);  // B != F -> E
    EXPECT_EQ(at(out, 4, 0, 1), O);  // D != H -> E
    EXPECT_EQ(at(out, 4, 1, 1), A);  // H == F -> F
    // The same picture with a different top byte on one neighbour no longer matches.
    const Image src2 = {O, A, A & 0x00FFFFFF, A};
    const Image out2 = doubled(src2, 2, 2, scale_scale2x);
    EXPECT_EQ(at(out2, 4, 1, 1), O);
}

struct UpscaleCase {
    int w, h, factor;
    bool writes;
};

TEST(UpscaleInteger, RepeatsPixelsIntoBlocksAndIgnoresBadArguments) {
    const UpscaleCase cases[] = {{3, 2, 1, true}, {3, 2, 3, true}, {1, 1, 4, true},
                                 {3, 2, 0, false}, {3, 2, -2, false}, {0, 2, 2, false}, {3, -1, 2, false}};
    for (const UpscaleCase& c : cases) {
        Image src(size_t(std::max(c.w, 1)) * size_t(std::max(c.h, 1)));
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint32_t(0x100 + i);
        const int f = std::max(c.factor, 1);
        Image dst(size_t(std::max(c.w, 1) * f) * size_t(std::max(c.h, 1) * f), 0xCCCCCCCC);
        upscale_integer(src.data(), dst.data(), c.w, c.h, c.factor);
        if (!c.writes) {
            EXPECT_EQ(dst, Image(dst.size(), 0xCCCCCCCC)) << c.w << "x" << c.h << " x" << c.factor;
            continue;
        }
        for (int y = 0; y < c.h * f; ++y)
            for (int x = 0; x < c.w * f; ++x)
                ASSERT_EQ(at(dst, c.w * f, x, y), src[size_t(y / f) * size_t(c.w) + size_t(x / f)]);
    }
    Image dst(4);
    upscale_integer(nullptr, dst.data(), 1, 1, 2);  // null pointers do nothing
    upscale_integer(dst.data(), nullptr, 1, 1, 2);
    scale_bilinear_2x(nullptr, 1, 1, dst.data());
    scale_scale2x(dst.data(), 0, 1, nullptr);
}

}  // namespace
