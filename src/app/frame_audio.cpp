/*
 * Moves each frame's samples from the core to the output. emit retunes the output when the
 * computed rate differs, reads up to kScratchFrames stereo frames into scratch_, soft-clips them
 * in place and pushes them. drop reads into the same buffer and discards.
 */
#include "app/frame_audio.h"

#include "app/pacing.h"
#include "backend/mgba_layer.h"
#include "shell/wave_out_audio.h"

void FrameAudio::emit(mCore* core, WaveOutAudio& out, bool vsync_mode, double refresh_rate_hz) {
    const uint32_t rate = audio_rate_for(kq_mgba_audio_sample_rate(core), vsync_mode, refresh_rate_hz);
    // A rate of 0 leaves the output rate as it was.
    if (rate != 0 && static_cast<int32_t>(rate) != out.sample_rate) out.set_sample_rate(static_cast<int32_t>(rate));
    const size_t n = kq_mgba_read_audio(core, scratch_.data(), kScratchFrames);
    if (n == 0) return;
    apply_soft_clip(soft_clip_, scratch_.data(), n);
    out.push_samples(scratch_.data(), static_cast<int32_t>(n));
    frames_emitted_ += n;
}

void FrameAudio::drop(mCore* core) { kq_mgba_read_audio(core, scratch_.data(), kScratchFrames); }
