#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/soft_clip.h"

struct mCore;
class WaveOutAudio;
namespace kq { class ProbeBackend; }

// The sound of the loop: a normal frame's samples go through the soft clip to the audio output
// at the rate the display mode asks for; frames run in bursts or time-travel steps are read and
// dropped.
class FrameAudio {
public:
    static constexpr size_t kScratchFrames = 4096;

    // The game's own volume, read before the frame runs.
    void read_game_level(kq::ProbeBackend& probe) { read_game_audio_level(soft_clip_, probe); }
    // After a normal frame: the output rate (scaled to the display in vsync mode), then the
    // core's samples, soft-clipped and pushed.
    void emit(mCore* core, WaveOutAudio& out, bool vsync_mode, double refresh_rate_hz);
    // After any other frame: the core's samples are read and dropped.
    void drop(mCore* core);

    uint64_t frames_emitted() const { return frames_emitted_; }

private:
    SoftClipState soft_clip_{true, -1};
    std::vector<int16_t> scratch_ = std::vector<int16_t>(kScratchFrames * 2, 0);
    uint64_t frames_emitted_ = 0;
};
