#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pcm_out.h"

struct NativeMemory;

// The game's sound output: 16-bit stereo frames go through a ring into 16 fixed blocks of
// 512 frames that are handed to the audio device and reclaimed once played. No thread and
// no callback: everything happens inside the calls.
class WaveOutAudio {
public:
    static constexpr int kBlockCount = 16;
    static constexpr int kBlockFrames = 512;
    static constexpr int kBlockSamples = kBlockFrames * 2;
    static constexpr uint64_t kRingSamples = 32768;
    static constexpr int kMaxPushFrames = 16384;
    static constexpr int kInitialRate = 32768;

    // Header flag bits, as the device driver keeps them.
    static constexpr uint32_t kDone = 0x01;
    static constexpr uint32_t kPrepared = 0x02;
    static constexpr uint32_t kInQueue = 0x10;

    struct WaveHeader {
        int16_t* data = nullptr;
        uint32_t length = 0;  // bytes
        uint32_t flags = 0;
        uint64_t ticket = 0;  // the device's mark for this block while queued
    };

    // Opens the system's audio device at 32,768 frames per second.
    WaveOutAudio();
    // Opens devices through `opener` (tests pass a fake device).
    explicit WaveOutAudio(kqp::PcmOpener opener);
    ~WaveOutAudio();
    WaveOutAudio(const WaveOutAudio&) = delete;
    WaveOutAudio& operator=(const WaveOutAudio&) = delete;

    void push_samples(const int16_t* samples, int32_t frames);
    void submit_blocks();
    void flush();
    void reset_device();
    void set_sample_rate(int32_t rate);
    uint64_t queued_frames() const;
    uint64_t ring_fill() const;

    // Native sound sampler: one stereo frame of the direct-sound FIFO samples per 512 console
    // cycles while the master sound enable (SOUNDCNT_X bit 7) is set, routed and scaled by
    // SOUNDCNT_H, into native_mix (at most 1,024 frames; further cycles wait for room).
    void mix_native_tick(NativeMemory& memory, uint32_t cycles);
    // Pushes the held native frames into the ring as push_samples does and empties native_mix.
    void flush_native_mix();

    // Read by the game loop.
    int32_t sample_rate = kInitialRate;
    bool open = false;

    // State of the native sound sampler.
    int8_t fifo_a_sample = 0;
    int8_t fifo_b_sample = 0;
    std::array<int16_t, 1024 * 2> native_mix{};
    int32_t native_mix_frames = 0;
    uint32_t native_mix_cycles = 0;

    // Block and ring state, for inspection.
    const WaveHeader* header(int i) const { return headers_ ? &headers_[i] : nullptr; }
    int next_block() const { return next_block_; }
    uint64_t read_index() const { return read_index_; }
    uint64_t write_index() const { return write_index_; }

private:
    bool busy(const WaveHeader& h) const;

    kqp::PcmOpener opener_;
    std::unique_ptr<kqp::PcmOut> device_;
    std::unique_ptr<WaveHeader[]> headers_;
    int16_t blocks_[kBlockCount][kBlockSamples]{};
    int next_block_ = 0;
    std::vector<int16_t> ring_;
    uint64_t write_index_ = 0;
    uint64_t read_index_ = 0;
    uint64_t fill_ = 0;  // samples held, 0..kRingSamples; a full ring keeps read == write
};
