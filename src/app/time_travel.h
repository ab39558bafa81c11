#pragma once
#include <cstdint>
#include <functional>

class RewindHistory;

// What the pass does after the time-travel step.
struct TimeTravelResult {
    // A snapshot was restored: the loop flushes the audio output, runs one frame with no keys,
    // drops that frame's audio and counts the frame.
    bool stepped = false;
    // Skip the input step and the frame(s) of this pass and go straight to presentation.
    bool to_presentation = false;
};

// The rewind key and the menu's one-step rewind. A held key steps in its first pass and then
// in every third pass; a menu request steps in the pass it arrives.
class TimeTravel {
public:
    // Call exactly once in every pass, after the save and load requests. `held` is the window's
    // rewind-held flag, `tap` the result of taking its one-step rewind request.
    TimeTravelResult pass(bool held, bool tap, RewindHistory& history);

    int32_t hold_counter() const { return hold_counter_; }
    bool previous_held() const { return previous_held_; }

private:
    int32_t hold_counter_ = 0;
    bool previous_held_ = false;
};

// Frames of one fast-forward burst: at most 128, at least 24, then only while under 12 ms.
inline constexpr int32_t kBurstMaxFrames = 128;
inline constexpr int32_t kBurstMinFrames = 24;
inline constexpr uint64_t kBurstBudgetNs = 12000000;

// Runs one burst. `frame(n)` emulates burst frame n (1, 2, ...): the replay entry or the keys,
// the recording, the frame itself and its dropped audio. After each frame the rewind history
// ticks and `frame_counter` goes up by one. Returns the frames run.
int32_t run_fast_forward_burst(const std::function<void(int32_t n)>& frame, const std::function<uint64_t()>& now,
                               RewindHistory& history, uint64_t& frame_counter);
