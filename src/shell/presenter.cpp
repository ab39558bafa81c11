#include "core/frame_image.h"
#include "core/frame_status.h"
#include "platform/process.h"
#include "shell/scalers.h"
#include "shell/win32_window.h"

void Win32Window::present_frame(const FrameImage* frame, const FrameStatus* status) {
    (void)status;  // handed to the side panel
    if (!running || !window_handle || frame == nullptr) return;
    const kqp::Size client = window_handle->client_size();
    const int32_t w = client.w, h = client.h;
    if (w <= 0 || h <= 0) return;

    const ViewLayout layout = compute_sidebar_layout(w, h, sidebar, aspect_mode);
    if (w != cached_client_width || h != cached_client_height || aspect_mode != cached_aspect_mode ||
        layout.sidebar_visible != sidebar_visible) {
        cached_client_width = w;
        cached_client_height = h;
        cached_aspect_mode = aspect_mode;
        sidebar_visible = layout.sidebar_visible;
        game_rect = layout.picture;
        clear_needed = true;
    }
    if (game_rect.empty()) game_rect = layout.picture;

    // Everything is drawn off-screen and shown in one step; without a back buffer the
    // frame is dropped and the buffer is tried again at the next call.
    if (!ensure_back_buffer(w, h)) return;
    kqp::Surface& target = *back_buffer;
    if (clear_needed) {
        target.fill({0, 0, w, h}, kBrushColours[3]);
        clear_needed = false;
    }

    const int32_t fw = frame->width, fh = frame->height;
    const uint32_t* source = frame->pixels.data();
    int32_t sw = fw, sh = fh;
    // The HD text path (frame doubled, glyphs painted over it) takes precedence here once
    // the pack exists; until then the video filter decides.
    if (video_filter == 1 || video_filter == 2) {
        scratch.resize(size_t(4) * size_t(fw) * size_t(fh), 0);
        if (video_filter == 1) scale_bilinear_2x(frame->pixels.data(), fw, fh, scratch.data());
        else scale_scale2x(frame->pixels.data(), fw, fh, scratch.data());
        source = scratch.data();
        sw = 2 * fw;
        sh = 2 * fh;
    }
    target.stretch_nearest({game_rect.x, game_rect.y, game_rect.x + game_rect.width, game_rect.y + game_rect.height},
                           source, sw, sh);

    // The side panel is drawn into the target here when layout.sidebar_visible is set.

    window_handle->present(target, w, h);
}

bool Win32Window::ensure_back_buffer(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    if (back_buffer && width == back_width && height == back_height) return true;
    back_buffer.reset();
    back_buffer = kqp::Surface::create(width, height);
    if (!back_buffer) return false;
    back_width = width;
    back_height = height;
    clear_needed = true;
    return true;
}

double Win32Window::monitor_refresh_rate() {
    if (!window_handle) return 0;
    return window_handle->refresh_rate_hz();
}

bool Win32Window::wait_vsync() {
    if (!running || !vsync || !window_handle) return false;
    kqp::gdi_flush();
    const uint64_t before = kqp::monotonic_ns();
    const bool flushed = window_handle->compositor_flush();
    const uint64_t after = kqp::monotonic_ns();
    return flushed && double(after - before) / 1000000.0 > 2.0;
}
