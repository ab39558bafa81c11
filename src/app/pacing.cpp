/*
 * Paces the loop to a fixed frame period and gathers timing figures. The vsync mode, debounced
 * here, decides whether audio_rate_for scales the audio rate to the display, and pace_to_deadline
 * waits and returns the next deadline. PerfReport expects begin_pass, then the phase stamps in
 * loop order, then render_stamp, then pace_stamp.
 */
#include "app/pacing.h"

#include <algorithm>
#include <cstdio>

#include "platform/waitable_timer.h"

void update_vsync_mode(VsyncState& state, bool vsync_waited, double refresh_rate_hz) {
    // The counter saturates in 0..240. From 0, 120 waited passes in a row turn the mode on; from
    // 240, it takes 240 unwaited passes to turn it off.
    state.counter = vsync_waited ? std::min(state.counter + 1, 240) : std::max(state.counter - 1, 0);
    if (refresh_rate_hz > 0) {
        if (!state.mode && state.counter > 119) state.mode = true;
        else if (state.mode && state.counter == 0) state.mode = false;
    }
}

uint32_t audio_rate_for(uint32_t core_rate, bool vsync_mode, double refresh_rate_hz) {
    if (core_rate == 0 || !vsync_mode) return core_rate;
    // Rounded to nearest: 48000 Hz at a 60 Hz refresh gives 48000 * 60 / 59.7275 + 0.5 = 48219.5,
    // kept as 48219.
    return static_cast<uint32_t>(core_rate * refresh_rate_hz / kConsoleFrameRate + 0.5);
}

uint64_t pace_to_deadline(uint64_t next_deadline, bool skip_wait, const PacingClock& clock,
                          kqp::WaitableTimer* timer) {
    uint64_t now = clock.now();
    // A skipped or late pass counts the next period from now, so lost time is not caught up.
    uint64_t base = now;
    if (!skip_wait && now < next_deadline) {
        if (timer != nullptr) {
            now = clock.now();
            const int64_t remaining = static_cast<int64_t>(next_deadline) - static_cast<int64_t>(now);
            // The timer stops 0.4 ms early and the spin finishes the wait: with 5 ms left it
            // sleeps 4.6 ms.
            if (remaining >= static_cast<int64_t>(kTimerMarginNs) + 1) {
                const int64_t r = remaining - static_cast<int64_t>(kTimerMarginNs);
                if (r >= kMinTimerNs && timer->arm_ns(r)) timer->wait();
            }
        }
        while (clock.now() < next_deadline) clock.relax();
        base = next_deadline;
    }
    return base + kFramePeriodNs;
}

void PerfReport::begin_pass(uint64_t now) {
    pass_start_ = now;
    last_stamp_ = now;
    if (!window_started_) {
        window_started_ = true;
        window_start_ = now;
    }
}

void PerfReport::stamp(Phase phase, uint64_t now) {
    // The time since the previous stamp goes to this phase, so an unstamped phase's time lands in
    // the next stamp.
    phases_[phase].add(static_cast<double>(now - last_stamp_) / 1e6);
    last_stamp_ = now;
}

void PerfReport::render_stamp(uint64_t now) {
    stamp(Render, now);
    const double work = static_cast<double>(now - pass_start_) / 1e6;
    work_.add(work);
    // Late means over one frame period, which is kFramePeriodNs (16.742706 ms) rounded.
    if (work > 16.743) ++late_;
    ++passes_;
}

std::string PerfReport::pace_stamp(uint64_t now, int32_t queued_frames) {
    stamp(Pace, now);
    if (passes_ < 120) return {};
    static const char* names[PhaseCount] = {"events", "probe", "emu",     "rewind", "audio",
                                            "copy",   "overlay", "render", "vsync",  "pace"};
    const double seconds = static_cast<double>(now - window_start_) / 1e9;
    const double n = static_cast<double>(passes_);
    char line[256];
    std::snprintf(line, sizeof line,
                  "[perf] %llu frames | ACHIEVED %.3f fps | queued %d | work avg %.2f ms peak %.2f ms | late %llu\n",
                  static_cast<unsigned long long>(passes_), seconds > 0 ? n / seconds : 0.0, queued_frames,
                  work_.sum / n, work_.peak, static_cast<unsigned long long>(late_));
    std::string report = line;
    for (int i = 0; i < PhaseCount; ++i) {
        std::snprintf(line, sizeof line, "[perf]   %-8s avg %6.3f ms  peak %7.3f ms\n", names[i], phases_[i].sum / n,
                      phases_[i].peak);
        report += line;
    }
    // Everything restarts, and the next begin_pass opens a new window.
    phases_ = {};
    work_ = {};
    late_ = 0;
    passes_ = 0;
    window_started_ = false;
    return report;
}
