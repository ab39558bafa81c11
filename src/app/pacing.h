#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace kqp { class WaitableTimer; }

inline constexpr double kConsoleFrameRate = 59.72750056960583;
inline constexpr uint64_t kFramePeriodNs = 16742706;
inline constexpr uint64_t kTimerMarginNs = 400000;
inline constexpr int64_t kMinTimerNs = 100;  // shorter waits spin

// Real display waits turn vsync mode on after more than 119 of them and off when the
// counter has run down to 0; without a known refresh rate the mode never changes.
struct VsyncState {
    int32_t counter = 0;
    bool mode = false;
};
void update_vsync_mode(VsyncState& state, bool vsync_waited, double refresh_rate_hz);

// The audio device rate for a core rate: scaled to the display in vsync mode.
uint32_t audio_rate_for(uint32_t core_rate, bool vsync_mode, double refresh_rate_hz);

struct PacingClock {
    std::function<uint64_t()> now;
    std::function<void()> relax;  // pause hint between spin readings
};

// Waits for `next_deadline` (timer until 0.4 ms before it, then a spin) unless `skip_wait`
// or the deadline has passed; returns the next pass's deadline.
uint64_t pace_to_deadline(uint64_t next_deadline, bool skip_wait, const PacingClock& clock,
                          kqp::WaitableTimer* timer);

// Per-phase timing of the loop pass, reported every 120 passes.
class PerfReport {
public:
    enum Phase { Events, Probe, Emu, Rewind, Audio, Copy, Overlay, Render, Vsync, Pace, PhaseCount };

    void begin_pass(uint64_t now);
    void stamp(Phase phase, uint64_t now);
    // The render stamp also closes the pass's work time.
    void render_stamp(uint64_t now);
    // The pace stamp; returns the report text when 120 passes have been counted, else "".
    std::string pace_stamp(uint64_t now, int32_t queued_frames);

private:
    struct Figure {
        double sum = 0, peak = 0;
        void add(double ms) {
            sum += ms;
            if (ms > peak) peak = ms;
        }
    };
    std::array<Figure, PhaseCount> phases_{};
    Figure work_{};
    bool window_started_ = false;
    uint64_t window_start_ = 0;
    uint64_t pass_start_ = 0;
    uint64_t last_stamp_ = 0;
    uint64_t passes_ = 0;
    uint64_t late_ = 0;
};
