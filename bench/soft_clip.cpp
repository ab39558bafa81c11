// Soft clip over one frame's worth of samples (about 549 stereo frames at 32,768 Hz) and over
// the loop's largest read (4,096 frames), against a plain copy of the same buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "shell/soft_clip.h"

namespace {

std::vector<int16_t> noise(size_t frames) {
    std::vector<int16_t> s(frames * 2);
    uint32_t x = 12345;
    for (auto& v : s) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<int16_t>(x >> 16);
    }
    return s;
}

void BM_SoftClip(benchmark::State& state) {
    const size_t frames = static_cast<size_t>(state.range(0));
    const auto source = noise(frames);
    auto buf = source;
    const SoftClipState on{true, -1};
    for (auto _ : state) {
        std::memcpy(buf.data(), source.data(), source.size() * sizeof(int16_t));
        apply_soft_clip(on, buf.data(), frames);
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frames) * 2);
}

void BM_CopyOnly(benchmark::State& state) {
    const size_t frames = static_cast<size_t>(state.range(0));
    const auto source = noise(frames);
    auto buf = source;
    for (auto _ : state) {
        std::memcpy(buf.data(), source.data(), source.size() * sizeof(int16_t));
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frames) * 2);
}

}  // namespace

BENCHMARK(BM_SoftClip)->Arg(549)->Arg(4096);
BENCHMARK(BM_CopyOnly)->Arg(549)->Arg(4096);
BENCHMARK_MAIN();
