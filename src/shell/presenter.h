#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/surface.h"
#include "shell/view_layout.h"

struct DisplaySettings;
struct FrameImage;
struct FrameStatus;
struct HdTextPack;
namespace kqp { class Window; struct Size; }

// Hands each frame (filtered, with the rectangle the layout gives it) and the side panel to the
// window, which scales the picture into place when it paints; keeps the picture rectangle that
// the pointer is mapped through.
class Presenter {
public:
    // Nothing is shown while the client area is empty.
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
    // The client size the last frame was laid out for; 0 x 0 before the first.
    int32_t drawn_width() const { return cached_client_width_; }
    int32_t drawn_height() const { return cached_client_height_; }
    // True from a layout change until the next frame has taken the last panel off the window.
    bool clear_needed() const { return clear_needed_; }

private:
    void place_side_panel(kqp::Window& window, const FrameStatus& status, const ViewLayout& layout);

    ViewRect game_rect_;
    bool sidebar_visible_ = true;
    int32_t cached_client_width_ = 0;
    int32_t cached_client_height_ = 0;
    int32_t cached_aspect_mode_ = 0;
    bool clear_needed_ = true;
    std::vector<uint32_t> scratch_ = std::vector<uint32_t>(size_t(480) * 320, 0);
    SidePanelSource side_panel_;
    const HdTextPack* hd_pack_ = nullptr;
};
