/*
 * Turns rewind input into single snapshot steps and runs fast-forward bursts. TimeTravel carries
 * the previous pass's held flag and a hold counter between passes to pace repeated steps.
 */
#include "app/time_travel.h"

#include "core/console.h"
#include "core/snapshot_history.h"

TimeTravelResult TimeTravel::pass(bool held, bool tap, RewindHistory& history) {
    TimeTravelResult result;
    bool step = false;
    if (held || tap) {
        if (!previous_held_) {
            kq::out_linef("Time travel: rewinding (history depth %d)", history.count());
            step = true;
        } else if (hold_counter_ >= 2 || tap) {
            step = true;
        } else {
            ++hold_counter_;
        }
    } else {
        hold_counter_ = 0;
        if (previous_held_) kq::out_line("Time travel: resumed play");
    }
    previous_held_ = held;

    if (step) {
        hold_counter_ = 0;
        if (history.step_back()) {
            result.stepped = true;
        } else if (tap && !history.disabled()) {
            kq::out_line("Rewind: no history yet - keep playing to build some.");
        }
    }
    // A held key with no history left still skips the frame and goes straight to presentation.
    result.to_presentation = result.stepped || held;
    return result;
}

int32_t run_fast_forward_burst(const std::function<void(int32_t n)>& frame, const std::function<uint64_t()>& now,
                               RewindHistory& history, uint64_t& frame_counter) {
    const uint64_t t0 = now();
    for (int32_t n = 1;; ++n) {
        frame(n);
        history.tick();
        ++frame_counter;
        // The frame cap is checked before the clock. At 24 frames with 12 ms already gone the
        // burst stops; otherwise it can run to 128.
        if (n == kBurstMaxFrames) return n;
        // The clock is read only once the minimum has run.
        if (n >= kBurstMinFrames && now() - t0 >= kBurstBudgetNs) return n;
    }
}
