#pragma once
#include <cstdint>

class RewindHistory;

// The rewind self-test: once the run reaches frame 120 it steps the history back twice and
// prints how many snapshots came back; the run then ends at frame 150.
class RewindSmokeTest {
public:
    static constexpr uint64_t kRunFrame = 120;
    static constexpr uint64_t kEndFrame = 150;

    explicit RewindSmokeTest(bool enabled) : enabled_(enabled) {}

    // End of every pass, after the OAM log. Runs again in every pass until a step succeeds.
    void after_pass(uint64_t frame_counter, RewindHistory& history);
    // The loop ends after this pass.
    bool finished(uint64_t frame_counter) const { return enabled_ && restored_ > 0 && frame_counter >= kEndFrame; }
    int32_t restored() const { return restored_; }

private:
    bool enabled_;
    int32_t restored_ = 0;
};
