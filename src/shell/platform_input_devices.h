#pragma once
#include <functional>

#include "shell/input_source.h"

namespace kq {

// Input devices of the platform layer. The cursor position comes from the window that owns
// the input source; without one there is no pointer sample.
class PlatformInputDevices : public InputDevices {
public:
    using CursorProvider = std::function<bool(int32_t& x, int32_t& y)>;

    PlatformInputDevices() = default;
    explicit PlatformInputDevices(CursorProvider cursor) : cursor_(std::move(cursor)) {}
    void set_cursor_provider(CursorProvider cursor) { cursor_ = std::move(cursor); }

    bool key_down(int vk) override;
    bool pad_state(int user_index, kqp::PadState& out) override;
    uint64_t tick_ms() override;
    bool cursor_client_pos(int32_t& x, int32_t& y) override;

private:
    CursorProvider cursor_;
};

}  // namespace kq
