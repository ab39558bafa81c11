#pragma once
#include <cstdint>

// Frames per second and percentage of the console's speed, measured over windows of at least
// half a second; between measurements both keep their last values.
class SpeedMeter {
public:
    // Starts a new window at `now` counting from `frames`.
    void restart(uint64_t now_ns, uint64_t frames);
    // Measures once the window is half a second old, then starts the next one.
    void update(uint64_t now_ns, uint64_t frames);

    double fps() const { return fps_; }
    double speed_percent() const { return speed_percent_; }

private:
    uint64_t window_start_ = 0;
    uint64_t window_frames_ = 0;
    double fps_ = 0;
    double speed_percent_ = 100;
};
