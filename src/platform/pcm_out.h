#pragma once
#include <cstdint>
#include <functional>
#include <memory>

// Audio output with waveOut-style blocks: 16-bit signed stereo PCM, queued block by block,
// each block marked done once played. Blocks finish in the order they were written.
namespace kqp {

class PcmOut {
public:
    virtual ~PcmOut() = default;  // closes the device, cutting queued sound
    // Queues one block of interleaved left/right frames. True with the block's ticket set,
    // false when the device refused it (nothing queued).
    virtual bool write(const int16_t* interleaved, uint32_t frames, uint64_t& ticket) = 0;
    // The block of `ticket` has played or was dropped by reset.
    virtual bool done(uint64_t ticket) const = 0;
    // Frames written and not yet played.
    virtual uint64_t queued_frames() const = 0;
    // Drops every queued frame at once; every ticket handed out so far becomes done.
    virtual void reset() = 0;
};

// Opens a device at `frames_per_second`; null when none can be opened.
using PcmOpener = std::function<std::unique_ptr<PcmOut>(int frames_per_second)>;

// The system's default output device (SDL2 queued audio).
std::unique_ptr<PcmOut> open_pcm_out(int frames_per_second);

}  // namespace kqp
