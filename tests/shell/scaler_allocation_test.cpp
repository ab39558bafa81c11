// Heap use of the scalers, counted through the program-wide allocation functions.
#include "shell/scalers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {
// Counting is switched on only around the measured calls, so allocations by the test framework
// before and after are not counted.
bool g_counting = false;
size_t g_allocations = 0;

// Asks malloc for at least one byte, since malloc(0) may return null, and throws std::bad_alloc on
// failure as a replaced operator new must.
void* allocate(size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Replacing the global allocation functions routes every new in the test program, the scaler's
// included, through the counter.
void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Every delete form calls std::free because every new form gets its memory from std::malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using Image = std::vector<uint32_t>;

Image pattern(int w, int h) {
    Image img(size_t(w) * size_t(h));
    for (size_t i = 0; i < img.size(); ++i) img[i] = uint32_t(i * 2654435761u);
    return img;
}

TEST(BilinearScaler, FramesOfAnUnchangedSizeAllocateNothing) {
    const Image frame = pattern(240, 160);
    Image out(4 * frame.size());
    // Any buffer the scaler keeps for this size is set up here, before counting starts.
    scale_bilinear_2x(frame.data(), 240, 160, out.data());  // the first frame of a size may allocate
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 5; ++i) scale_bilinear_2x(frame.data(), 240, 160, out.data());
    g_counting = false;
    EXPECT_EQ(g_allocations, 0u);
}

TEST(BilinearScaler, ASmallerFrameAfterALargerOneScalesAsIfFirst) {
    const Image small = pattern(7, 3), large = pattern(240, 160);
    Image first(4 * small.size()), again(4 * small.size()), big(4 * large.size());
    scale_bilinear_2x(small.data(), 7, 3, first.data());
    scale_bilinear_2x(large.data(), 240, 160, big.data());
    // Scaling the small frame after the 240 x 160 one must give the same pixels as the first time,
    // so nothing kept from the larger size may leak into the result.
    scale_bilinear_2x(small.data(), 7, 3, again.data());
    EXPECT_EQ(again, first);
}

}  // namespace
