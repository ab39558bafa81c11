#pragma once
#include <cstdint>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace kqp {

// Rectangle with exclusive right and bottom edges.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// An off-screen 32-bit image, rows top-down, each pixel 0x??RRGGBB with the top byte ignored
// (the FrameImage layout, so frames need no conversion).
class Surface {
public:
    // Null when the image cannot be made (size 0 or less, or out of memory).
    static std::unique_ptr<Surface> create(int width, int height);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int stride_pixels() const { return stride_; }
    const uint32_t* pixels() const;
    uint32_t* pixels();
    uint32_t pixel(int x, int y) const;  // 0 outside the image

    // Solid fill, clipped to the image; rgb is 0x00RRGGBB.
    void fill(const Rect& r, uint32_t rgb);
    // Stretches a top-down sw x sh image into dst by repeating or dropping whole pixels.
    void stretch_nearest(const Rect& dst, const uint32_t* src, int sw, int sh);
    // Copies the top-left w x h pixels of src to (dx, dy), clipped to both images.
    void blit(int dx, int dy, int w, int h, const Surface& src);
    // One line of text at r's top-left in a monospace font 15 pixels high, regular or bold,
    // drawn over the background, not clipped to r, shortened in the middle with an ellipsis
    // when wider than r.
    void draw_text(const Rect& r, const std::string& text, bool bold, uint32_t rgb);

    cairo_surface_t* cairo_surface() const { return surface_; }

private:
    Surface(cairo_surface_t* surface, int width, int height);
    void begin_write();
    void end_write();

    cairo_surface_t* surface_ = nullptr;
    int width_ = 0, height_ = 0, stride_ = 0;
};

// Stretches a top-down sw x sh image into dst of the width x height image at `pixels` (rows
// `stride` pixels apart), clipped to that image: every destination pixel takes the source pixel
// under its centre, so whole pixels are repeated or dropped.
void stretch_nearest(uint32_t* pixels, int stride, int width, int height, const Rect& dst, const uint32_t* src,
                     int sw, int sh);

}  // namespace kqp
