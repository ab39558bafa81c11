#include "shell/presenter.h"

#include "core/frame_image.h"
#include "core/frame_status.h"
#include "platform/process.h"
#include "platform/window.h"
#include "shell/display_settings.h"
#include "shell/hd_text.h"
#include "shell/scalers.h"

namespace {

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

    const int32_t fw = frame.width, fh = frame.height;
    // After a layout change the panel strip stays black until a panel is placed again; a frame
    // without status leaves the last panel where it is.
    if (clear_needed_) {
        window.show_panel(nullptr, {});
        clear_needed_ = false;
    }
    if (layout.sidebar_visible && status != nullptr) place_side_panel(window, *status, layout);

    // The window paints black around the picture and scales the picture into place itself.
    const kqp::Rect picture{game_rect_.x, game_rect_.y, game_rect_.x + game_rect_.width,
                            game_rect_.y + game_rect_.height};
    // HD text (frame doubled, glyphs painted over it) takes precedence over the video filter.
    if (settings.hd_text && hd_pack_ != nullptr && build_hd_picture(frame.pixels.data(), fw, fh, *hd_pack_, scratch_)) {
        window.present_picture(scratch_.data(), 2 * fw, 2 * fh, picture);
    } else if (settings.video_filter == 1 || settings.video_filter == 2) {
        // The filters write straight into the window's image.
        uint32_t* image = window.picture_image(2 * fw, 2 * fh);
        if (image == nullptr) return;
        if (settings.video_filter == 1) scale_bilinear_2x(frame.pixels.data(), fw, fh, image);
        else scale_scale2x(frame.pixels.data(), fw, fh, image);
        window.show_picture(picture);
    } else {
        window.present_picture(frame.pixels.data(), fw, fh, picture);
    }
}

void Presenter::place_side_panel(kqp::Window& window, const FrameStatus& status, const ViewLayout& layout) {
    if (!side_panel_) return;
    const ViewRect& r = layout.sidebar;
    if (const kqp::Surface* panel = side_panel_(status, layout)) window.show_panel(panel, {r.x, r.y, r.x + r.width, r.y + r.height});
}

bool Presenter::wait_vsync(kqp::Window& window) {
    const uint64_t before = kqp::monotonic_ns();
    const bool flushed = window.compositor_flush();
    const uint64_t after = kqp::monotonic_ns();
    return flushed && after - before > kRealWaitNs;
}
