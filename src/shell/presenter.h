#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/surface.h"
#include "shell/view_layout.h"

struct DisplaySettings;
struct FrameImage;
struct FrameStatus;
struct HdTextPack;
namespace kqp { class Window; struct Size; }

// Draws each frame off-screen (scaled by the video filter, placed by the layout) and shows it in
// one step; keeps the picture rectangle that the pointer is mapped through.
class Presenter {
public:
    // Drawn only when the client area is not empty and a back buffer can be made; a dropped
    // frame tries the back buffer again at the next call.
    void present(kqp::Window& window, const FrameImage& frame, const FrameStatus* status,
                 const DisplaySettings& settings);
    // The picture rectangle for the client size; a minimised (empty) client keeps the last one.
    void follow_client(const kqp::Size& client, const DisplaySettings& settings);
    // Waits for the compositor; true when that was a real display wait (more than 2 ms).
    static bool wait_vsync(kqp::Window& window);
    // The HD glyph pack drawn over the doubled frame while HD text is on and the pack is
    // loaded; it must outlive the presenter's use of it. Null (the start) means none.
    void set_hd_pack(const HdTextPack* pack) { hd_pack_ = pack; }

    // Gives the side panel's own surface brought up to the pass's status, the size of the
    // layout's panel rectangle; null when there is none. The presenter places it there.
    using SidePanelSource = std::function<const kqp::Surface*(const FrameStatus& status, const ViewLayout& layout)>;
    void set_side_panel(SidePanelSource source) { side_panel_ = std::move(source); }

    const ViewRect& game_rect() const { return game_rect_; }
    bool sidebar_visible() const { return sidebar_visible_; }
    int32_t back_width() const { return back_width_; }
    int32_t back_height() const { return back_height_; }
    bool clear_needed() const { return clear_needed_; }

private:
    bool ensure_back_buffer(int32_t width, int32_t height);
    void place_side_panel(kqp::Surface& target, const FrameStatus& status, const ViewLayout& layout);

    ViewRect game_rect_;
    bool sidebar_visible_ = true;
    int32_t cached_client_width_ = 0;
    int32_t cached_client_height_ = 0;
    int32_t cached_aspect_mode_ = 0;
    std::unique_ptr<kqp::Surface> back_buffer_;
    int32_t back_width_ = 0;
    int32_t back_height_ = 0;
    bool clear_needed_ = true;
    std::vector<uint32_t> scratch_ = std::vector<uint32_t>(size_t(480) * 320, 0);
    SidePanelSource side_panel_;
    const HdTextPack* hd_pack_ = nullptr;
};
