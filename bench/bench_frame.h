#pragma once
// What the benchmarks measure against: one console frame, and a busy sample picture.
#include <cstddef>
#include <cstdint>
#include <random>

#include "app/pacing.h"
#include "core/frame_image.h"

namespace kqbench {

inline constexpr double kFrameNs = 1e9 / kConsoleFrameRate;

// Small tiles with noise, so Scale2x meets both its cases.
inline const FrameImage& sample_frame() {
    static const FrameImage frame = [] {
        FrameImage f;
        std::mt19937 rng(1);
        const uint32_t palette[] = {0x203040, 0xE0C020, 0x10A0F0, 0x406020, 0xF0F0F0};
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const uint32_t tile = palette[((x / 8) * 7 + (y / 8) * 3) % 5];
                f.pixels[size_t(y) * size_t(f.width) + size_t(x)] = (rng() % 9 == 0) ? palette[rng() % 5] : tile;
            }
        return f;
    }();
    return frame;
}

}  // namespace kqbench
