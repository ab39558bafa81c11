/*
 * Backs Surface with a Cairo RGB24 image and writes its pixel buffer directly. Each direct write
 * sits between begin_write, which flushes pending Cairo drawing, and end_write, which marks the
 * pixels changed. This keeps Cairo's own drawing, used for text, and direct pixel writes from
 * missing each other. stretch_nearest precomputes one source index per destination column and row.
 * Fonts are built once per weight and kept.
 */
#include "platform/surface.h"

#include "platform/gtk_internal.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kqp {

namespace {

constexpr const char* kFontFamily = "Consolas, DejaVu Sans Mono, Liberation Mono, monospace";
// Text is 15 pixels high, and its advance is held to Consolas' (1126/2048 of that height) so
// lines measured for that face fit whichever monospaced face stands in for it.
constexpr double kTextHeight = 15.0;
// 15 × 1126 / 2048 ≈ 8.25 pixels per character.
constexpr double kTextAdvance = kTextHeight * 1126.0 / 2048.0;

PangoFontDescription* font_description(bool bold) {
    static PangoFontDescription* fonts[2] = {nullptr, nullptr};
    PangoFontDescription*& font = fonts[bold ? 1 : 0];
    if (font == nullptr) {
        font = pango_font_description_from_string(kFontFamily);
        pango_font_description_set_absolute_size(font, kTextHeight * PANGO_SCALE);
        pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        PangoFontMetrics* metrics = pango_context_get_metrics(context, font, nullptr);
        const double advance = double(pango_font_metrics_get_approximate_char_width(metrics)) / PANGO_SCALE;
        pango_font_metrics_unref(metrics);
        g_object_unref(context);
        // Only wider faces are shrunk: a face averaging 9 pixels gets size 15 × 8.25 / 9 ≈ 13.75,
        // which brings its advance to about 8.25.
        if (advance > kTextAdvance)
            pango_font_description_set_absolute_size(font, kTextHeight * kTextAdvance / advance * PANGO_SCALE);
    }
    return font;
}

// Source index for each destination step: the source pixel under the destination pixel's centre.
void nearest_map(std::vector<int>& map, int dst_len, int src_len) {
    map.resize(static_cast<size_t>(dst_len));
    for (int d = 0; d < dst_len; ++d) {
        // Example: dst_len 3, src_len 2 gives 2/6 = 0, 6/6 = 1 and 10/6 = 1, so the map is 0, 1,
        // 1. Since 2d + 1 < 2·dst_len, every index stays below src_len.
        map[static_cast<size_t>(d)] =
            static_cast<int>(((2 * int64_t(d) + 1) * src_len) / (2 * int64_t(dst_len)));
    }
}

// A fixed factor lets the compiler unroll the inner loop for the common small factors.
template <int F>
void repeat_each(const uint32_t* in, int n, uint32_t* out) {
    for (int s = 0; s < n; ++s)
        for (int k = 0; k < F; ++k) out[s * F + k] = in[s];
}

// Writes each of the n source pixels f times in a row.
void repeat_columns(const uint32_t* in, int n, int f, uint32_t* out) {
    switch (f) {
        // A factor of 1 is a straight copy of n four-byte pixels.
        case 1: std::memcpy(out, in, size_t(n) * 4); return;
        case 2: repeat_each<2>(in, n, out); return;
        case 3: repeat_each<3>(in, n, out); return;
        case 4: repeat_each<4>(in, n, out); return;
        default:
            for (int s = 0; s < n; ++s) std::fill_n(out + size_t(s) * size_t(f), f, in[s]);
    }
}

}  // namespace

std::unique_ptr<Surface> Surface::create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    // RGB24 keeps 32 bits per pixel with the top byte unused, the layout Surface promises.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return std::unique_ptr<Surface>(new Surface(s, width, height));
}

Surface::Surface(cairo_surface_t* surface, int width, int height)
    : surface_(surface), width_(width), height_(height),
      stride_(cairo_image_surface_get_stride(surface) / 4) {}

Surface::~Surface() { cairo_surface_destroy(surface_); }

// Flushing makes Cairo finish its drawing before the pixels are read or written directly.
void Surface::begin_write() { cairo_surface_flush(surface_); }
// mark_dirty tells Cairo the pixels changed behind its back, so it drops any cached copy.
void Surface::end_write() { cairo_surface_mark_dirty(surface_); }

const uint32_t* Surface::pixels() const {
    cairo_surface_flush(surface_);
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
}

uint32_t* Surface::pixels() {
    cairo_surface_flush(surface_);
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_));
}

uint32_t Surface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // The top byte is masked off because RGB24 leaves it undefined.
    return pixels()[size_t(y) * size_t(stride_) + size_t(x)] & 0x00FFFFFFu;
}

void Surface::fill(const Rect& r, uint32_t rgb) {
    const int x0 = std::max(r.left, 0), x1 = std::min(r.right, width_);
    const int y0 = std::max(r.top, 0), y1 = std::min(r.bottom, height_);
    if (x0 >= x1 || y0 >= y1) return;
    begin_write();
    uint32_t* data = pixels();
    for (int y = y0; y < y1; ++y) {
        std::fill_n(data + size_t(y) * size_t(stride_) + size_t(x0), x1 - x0, rgb & 0x00FFFFFFu);
    }
    end_write();
}

void stretch_nearest(uint32_t* pixels, int stride, int width, int height, const Rect& dst, const uint32_t* src,
                     int sw, int sh) {
    const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    if (pixels == nullptr || src == nullptr || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    const int x0 = std::max(dst.left, 0), x1 = std::min(dst.right, width);
    const int y0 = std::max(dst.top, 0), y1 = std::min(dst.bottom, height);
    if (x0 >= x1 || y0 >= y1) return;
    // The maps are reused between calls on each thread. They cover the whole unclipped dst, so
    // they are indexed by offset from dst.left and dst.top.
    static thread_local std::vector<int> columns, rows;
    nearest_map(columns, dw, sw);
    nearest_map(rows, dh, sh);
    for (int y = y0; y < y1; ++y) {
        const uint32_t* in = src + size_t(rows[size_t(y - dst.top)]) * size_t(sw);
        uint32_t* out = pixels + size_t(y) * size_t(stride);
        // Rows that map to the same source row as the one above are plain copies.
        if (y > y0 && rows[size_t(y - dst.top)] == rows[size_t(y - 1 - dst.top)]) {
            std::memcpy(out + x0, out - stride + x0, size_t(x1 - x0) * 4);
            continue;
        }
        if (dw % sw == 0) {
            // A whole factor: source column s fills destination columns s * f to s * f + f - 1.
            // Runs cut by the clip are done pixel by pixel, the whole ones in one sweep.
            const int f = dw / sw;
            // Example: dst.left 0, f 3, clip 4 to 14 gives s_first 2 and s_end 4. Columns 4–5 come
            // from source 1 one by one, 6–11 from sources 2–3 in one sweep, and 12–13 from source
            // 4. When the clip sits inside one run, s_end falls below s_first and only the pixel
            // loops run.
            const int s_first = (x0 - dst.left + f - 1) / f, s_end = (x1 - dst.left) / f;
            // The min keeps the head loop inside the clip when no whole run fits.
            const int inner_begin = std::min(x1, dst.left + s_first * f);
            int x = x0;
            for (; x < inner_begin; ++x) out[x] = in[(x - dst.left) / f];
            if (s_first < s_end) {
                repeat_columns(in + s_first, s_end - s_first, f, out + dst.left + s_first * f);
                x = dst.left + s_end * f;
            }
            for (; x < x1; ++x) out[x] = in[(x - dst.left) / f];
            continue;
        }
        // A factor that is not whole uses the precomputed column map.
        for (int x = x0; x < x1; ++x) out[x] = in[columns[size_t(x - dst.left)]];
    }
}

void Surface::stretch_nearest(const Rect& dst, const uint32_t* src, int sw, int sh) {
    begin_write();
    // The kqp:: qualifier calls the free function, not this member of the same name.
    kqp::stretch_nearest(pixels(), stride_, width_, height_, dst, src, sw, sh);
    end_write();
}

void Surface::blit(int dx, int dy, int w, int h, const Surface& src) {
    int sx = 0, sy = 0;
    // A negative offset moves the source start right by the same amount and shortens the copy by
    // it.
    if (dx < 0) { sx = -dx; w += dx; dx = 0; }
    if (dy < 0) { sy = -dy; h += dy; dy = 0; }
    w = std::min({w, width_ - dx, src.width_ - sx});
    h = std::min({h, height_ - dy, src.height_ - sy});
    if (w <= 0 || h <= 0) return;
    const uint32_t* in = src.pixels();
    begin_write();
    uint32_t* out = pixels();
    for (int y = 0; y < h; ++y) {
        std::memcpy(out + size_t(dy + y) * size_t(stride_) + size_t(dx),
                    in + size_t(sy + y) * size_t(src.stride_) + size_t(sx), size_t(w) * 4);
    }
    end_write();
}

void Surface::draw_text(const Rect& r, const std::string& text, bool bold, uint32_t rgb) {
    cairo_t* cr = cairo_create(surface_);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    const std::string valid = display_text(text);
    pango_layout_set_text(layout, valid.c_str(), -1);
    pango_layout_set_font_description(layout, font_description(bold));
    // In single-paragraph mode, line breaks in the text do not start new lines, so the text stays
    // on one line.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    const int width = r.right - r.left;
    // A width of 0 or less leaves the layout unbounded, so nothing is ellipsized.
    if (width > 0) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
    }
    // Splits 0x00RRGGBB into three channels from 0 to 1; for example, 0x00FF8000 gives 1, 0.502,
    // 0.
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_move_to(cr, r.left, r.top);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_destroy(cr);
}

}  // namespace kqp
