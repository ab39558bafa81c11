#pragma once
#include <cstdint>

// Software scalers over top-down 0xAARRGGBB images. The 2x scalers write a
// (2 x width) by (2 x height) image into dst; nothing happens for a null pointer or a
// width or height of 0 or less.

// Bilinear 2x: each output pixel blends the two nearest source pixels in each direction with
// weights 3/4 and 1/4 (edge pixels stand in for missing neighbours); top byte 0xFF.
void scale_bilinear_2x(const uint32_t* src, int32_t width, int32_t height, uint32_t* dst);

// Scale2x (the published rule, neighbours clamped at the edges); outputs are copies of
// source pixels, compared as whole 32-bit values.
void scale_scale2x(const uint32_t* src, int32_t width, int32_t height, uint32_t* dst);

// Repeats every source pixel into a factor x factor block of a (width x factor) wide image.
void upscale_integer(const uint32_t* src, uint32_t* dst, int32_t width, int32_t height, int32_t factor);
