/*
 * Measures frames per second over half-second windows and scales them to the console's rate.
 */
#include "app/speed_meter.h"

#include "app/pacing.h"

namespace {

constexpr uint64_t kWindowNs = 500000000;

}  // namespace

void SpeedMeter::restart(uint64_t now_ns, uint64_t frames) {
    window_start_ = now_ns;
    window_frames_ = frames;
}

void SpeedMeter::update(uint64_t now_ns, uint64_t frames) {
    if (now_ns - window_start_ < kWindowNs) return;
    // For example, 30 frames in 0.5 s gives 60 fps, which is 100.46 percent.
    fps_ = static_cast<double>(frames - window_frames_) / (static_cast<double>(now_ns - window_start_) / 1e9);
    speed_percent_ = fps_ / kConsoleFrameRate * 100.0;
    restart(now_ns, frames);
}
