/*
 * Mixes the two FIFO sample values of the sound registers into stereo frames, one frame per 512
 * cycles, and collects them until a flush hands them to the output. SOUNDCNT_H bit 2 and bit 3
 * select x4 instead of x2 for A and B, and bits 8, 9, 12 and 13 send A right, A left, B right and
 * B left. With SOUNDCNT_X bit 7 clear, nothing is mixed and no cycles are counted.
 */
#include "recomp/native_memory.h"
#include "shell/wave_out_audio.h"

namespace {

constexpr uint32_t kSoundCntH = 0x04000082;
constexpr uint32_t kSoundCntX = 0x04000084;
constexpr uint32_t kCyclesPerFrame = 512;
constexpr int32_t kMixFrames = 1024;

}  // namespace

void WaveOutAudio::mix_native_tick(NativeMemory& memory, uint32_t cycles) {
    if (!open) return;
    if ((native_read8(memory, kSoundCntX) & 0x80) == 0) return;
    const uint16_t control = native_read16(memory, kSoundCntH);
    // Cycles wait while the mix is full; the count saturates rather than wrapping round.
    native_mix_cycles = cycles > UINT32_MAX - native_mix_cycles ? UINT32_MAX : native_mix_cycles + cycles;
    if (native_mix_cycles < kCyclesPerFrame) return;

    // Example: a FIFO A sample of 100 with bit 2 set gives 400. With A on both sides and B off,
    // both channels get 400.
    const int a = fifo_a_sample * ((control & 0x0004) ? 4 : 2);
    const int b = fifo_b_sample * ((control & 0x0008) ? 4 : 2);
    const int left = ((control & 0x0200) ? a : 0) + ((control & 0x2000) ? b : 0);
    const int right = ((control & 0x0100) ? a : 0) + ((control & 0x1000) ? b : 0);
    // With 300 waiting cycles plus 1000 new ones, two frames are written and 276 cycles remain.
    // Once 1024 frames are held, cycles keep building up, and after a flush they turn into frames
    // of whatever sample is current then.
    while (native_mix_cycles >= kCyclesPerFrame && native_mix_frames < kMixFrames) {
        native_mix_cycles -= kCyclesPerFrame;
        native_mix[size_t(native_mix_frames) * 2] = int16_t(left);
        native_mix[size_t(native_mix_frames) * 2 + 1] = int16_t(right);
        ++native_mix_frames;
    }
}

void WaveOutAudio::flush_native_mix() {
    if (!open || native_mix_frames <= 0) return;
    push_samples(native_mix.data(), native_mix_frames);
    native_mix_frames = 0;
}
