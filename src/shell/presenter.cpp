#include "shell/presenter.h"

#include "core/frame_image.h"
#include "core/frame_status.h"
#include "platform/process.h"
#include "platform/window.h"
#include "shell/display_settings.h"
#include "shell/hd_text.h"
#include "shell/scalers.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint64_t kRealWaitNs = 2000000;

}  // namespace

void Presenter::follow_client(const kqp::Size& client, const DisplaySettings& settings) {
    if (client.w <= 0 || client.h <= 0) return;
    game_rect_ = compute_sidebar_layout(client.w, client.h, settings.sidebar, settings.aspect_mode).picture;
}

void Presenter::present(kqp::Window& window, const FrameImage& frame, const FrameStatus* status,
                        const DisplaySettings& settings) {
    const kqp::Size client = window.client_size();
    const int32_t w = client.w, h = client.h;
    if (w <= 0 || h <= 0) return;

    const ViewLayout layout = compute_sidebar_layout(w, h, settings.sidebar, settings.aspect_mode);
    if (w != cached_client_width_ || h != cached_client_height_ || settings.aspect_mode != cached_aspect_mode_ ||
        layout.sidebar_visible != sidebar_visible_) {
        cached_client_width_ = w;
        cached_client_height_ = h;
        cached_aspect_mode_ = settings.aspect_mode;
        sidebar_visible_ = layout.sidebar_visible;
        game_rect_ = layout.picture;
        clear_needed_ = true;
    }
    if (game_rect_.empty()) game_rect_ = layout.picture;

    if (!ensure_back_buffer(w, h)) return;
    kqp::Surface& target = *back_buffer_;
    if (clear_needed_) {
        target.fill({0, 0, w, h}, kBlack);
        clear_needed_ = false;
    }

    const int32_t fw = frame.width, fh = frame.height;
    const uint32_t* source = frame.pixels.data();
    int32_t sw = fw, sh = fh;
    // HD text (frame doubled, glyphs painted over it) takes precedence over the video filter.
    if (settings.hd_text && hd_pack_ != nullptr && build_hd_picture(source, fw, fh, *hd_pack_, scratch_)) {
        source = scratch_.data();
        sw = 2 * fw;
        sh = 2 * fh;
    } else if (settings.video_filter == 1 || settings.video_filter == 2) {
        scratch_.resize(size_t(4) * size_t(fw) * size_t(fh), 0);
        if (settings.video_filter == 1) scale_bilinear_2x(frame.pixels.data(), fw, fh, scratch_.data());
        else scale_scale2x(frame.pixels.data(), fw, fh, scratch_.data());
        source = scratch_.data();
        sw = 2 * fw;
        sh = 2 * fh;
    }
    target.stretch_nearest({game_rect_.x, game_rect_.y, game_rect_.x + game_rect_.width, game_rect_.y + game_rect_.height},
                           source, sw, sh);

    if (layout.sidebar_visible && status != nullptr) place_side_panel(target, *status, layout);

    window.present(target, w, h);
}

bool Presenter::ensure_back_buffer(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    if (back_buffer_ && width == back_width_ && height == back_height_) return true;
    back_buffer_.reset();
    back_buffer_ = kqp::Surface::create(width, height);
    if (!back_buffer_) return false;
    back_width_ = width;
    back_height_ = height;
    clear_needed_ = true;
    return true;
}

void Presenter::place_side_panel(kqp::Surface& target, const FrameStatus& status, const ViewLayout& layout) {
    if (!side_panel_) return;
    const ViewRect& r = layout.sidebar;
    if (const kqp::Surface* panel = side_panel_(status, layout)) target.blit(r.x, r.y, r.width, r.height, *panel);
}

bool Presenter::wait_vsync(kqp::Window& window) {
    const uint64_t before = kqp::monotonic_ns();
    const bool flushed = window.compositor_flush();
    const uint64_t after = kqp::monotonic_ns();
    return flushed && after - before > kRealWaitNs;
}
