#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The 240 x 160 picture of one pass: rows top-down, each pixel 0xAARRGGBB.
struct FrameImage {
    static constexpr int32_t kWidth = 240;
    static constexpr int32_t kHeight = 160;

    int32_t width = kWidth;
    int32_t height = kHeight;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(std::size_t(kWidth) * kHeight, 0xFF000000u);
};
