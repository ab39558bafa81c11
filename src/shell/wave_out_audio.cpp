/*
 * Buffers 16-bit stereo audio in a sample ring and drains it in fixed 512-frame blocks to a PcmOut
 * device. push_samples appends to the ring and calls submit_blocks. submit_blocks copies whole
 * blocks into free header slots in round-robin order from next_block_, and a slot is reusable once
 * the device reports its ticket done. reset_device and set_sample_rate empty the ring and forget
 * every block.
 */
#include "shell/wave_out_audio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/process.h"

WaveOutAudio::WaveOutAudio() : WaveOutAudio(kqp::PcmOpener(kqp::open_pcm_out)) {}

WaveOutAudio::WaveOutAudio(kqp::PcmOpener opener) : opener_(std::move(opener)) {
    kqp::timer_period_begin();
    ring_.assign(kRingSamples, 0);
    // An empty opener gives no device; open then stays false and headers_ stays null, so pushes
    // are ignored and header() gives null.
    device_ = opener_ ? opener_(sample_rate) : nullptr;
    if (!device_) return;
    open = true;
    headers_ = std::make_unique<WaveHeader[]>(kBlockCount);
    for (int i = 0; i < kBlockCount; ++i) headers_[i].data = blocks_[i];
}

WaveOutAudio::~WaveOutAudio() {
    if (device_) {
        device_->reset();
        // The device is reset before the headers lose kPrepared and before the device itself is
        // released.
        for (int i = 0; i < kBlockCount && headers_; ++i) headers_[i].flags &= ~kPrepared;
        device_.reset();
    }
    headers_.reset();
    kqp::timer_period_end();
}

// Busy: queued at the device and not yet played. Everything else is free to reuse.
bool WaveOutAudio::busy(const WaveHeader& h) const {
    // Only kInQueue set with kDone clear counts as possibly queued; the device's done(ticket) then
    // decides, and without a device the block is free.
    if ((h.flags & (kInQueue | kDone)) != kInQueue) return false;
    return !(device_ && device_->done(h.ticket));
}

void WaveOutAudio::push_samples(const int16_t* samples, int32_t frames) {
    if (frames <= 0 || samples == nullptr || !open) return;
    const uint64_t n = uint64_t(frames) * 2;
    // fill_ counts samples, so a push overflows when the ring cannot take all 2*frames new
    // samples.
    const bool overflow = fill_ + n > kRingSamples;
    // A push larger than the whole ring would overflow anyway; skip the copy that cannot fit.
    if (n <= kRingSamples) {
        // Copies up to the ring's end and wraps the rest to index 0; with write_index_ 32000 and n
        // 1024, 768 samples go at the end and 256 at the start.
        const uint64_t first = std::min(n, kRingSamples - write_index_);
        std::memcpy(&ring_[write_index_], samples, first * sizeof(int16_t));
        std::memcpy(&ring_[0], samples + first, (n - first) * sizeof(int16_t));
    }
    write_index_ = (write_index_ + n) % kRingSamples;
    if (overflow) {
        // Everything held and everything new is dropped.
        read_index_ = write_index_;
        fill_ = 0;
    } else {
        fill_ += n;
    }
    submit_blocks();
}

void WaveOutAudio::submit_blocks() {
    if (!open || !device_) return;
    // Nothing is written until the ring holds at least one full block of 1,024 samples.
    if (fill_ < uint64_t(kBlockSamples)) return;
    uint64_t frames = fill_ / 2;
    while (frames >= uint64_t(kBlockFrames)) {
        int slot = -1;
        for (int k = 0; k < kBlockCount; ++k) {
            const int i = (next_block_ + k) % kBlockCount;
            if (!busy(headers_[i])) {
                slot = i;
                break;
            }
        }
        if (slot < 0) return;  // all busy: the samples wait in the ring

        WaveHeader& h = headers_[slot];
        int16_t* block = blocks_[slot];
        const uint64_t first = std::min<uint64_t>(kBlockSamples, kRingSamples - read_index_);
        std::memcpy(block, &ring_[read_index_], first * sizeof(int16_t));
        std::memcpy(block + first, &ring_[0], (kBlockSamples - first) * sizeof(int16_t));
        read_index_ = (read_index_ + kBlockSamples) % kRingSamples;
        fill_ -= kBlockSamples;

        // A slot used for the first time, or for the first time since reset_device, is pointed at
        // its block and marked prepared.
        if (!(h.flags & kPrepared)) {
            h.data = block;
            h.length = kBlockSamples * sizeof(int16_t);
            h.flags = kPrepared;
        }
        h.length = kBlockSamples * sizeof(int16_t);
        h.flags &= ~(kDone | kInQueue);
        uint64_t ticket = 0;
        // Only a successful write marks the block queued; otherwise it stays free while its
        // samples have already left the ring.
        if (device_->write(h.data, kBlockFrames, ticket)) {
            h.ticket = ticket;
            h.flags |= kInQueue;
        }
        next_block_ = (slot + 1) % kBlockCount;
        frames -= kBlockFrames;
    }
}

void WaveOutAudio::reset_device() {
    if (!device_) return;
    device_->reset();
    if (headers_) {
        for (int i = 0; i < kBlockCount; ++i) {
            headers_[i].flags = 0;  // unprepared, neither queued nor done
            headers_[i].length = 0;
        }
    }
    next_block_ = 0;
    write_index_ = 0;
    read_index_ = 0;
    fill_ = 0;
}

void WaveOutAudio::flush() {
    if (open) reset_device();
}

void WaveOutAudio::set_sample_rate(int32_t rate) {
    if (rate <= 0 || !open || rate == sample_rate) return;
    // The old device is reset and released before the new rate is opened; if opening fails, open
    // stays false and sample_rate keeps the old rate, so later calls return at once.
    reset_device();
    device_.reset();
    open = false;
    device_ = opener_ ? opener_(rate) : nullptr;
    if (!device_) {
        std::fprintf(stderr, "Audio: cannot reopen the device at %d Hz; sound is off\n", rate);
        return;
    }
    open = true;
    sample_rate = rate;
}

uint64_t WaveOutAudio::queued_frames() const {
    if (!open) return 0;
    uint64_t frames = fill_ / 2;
    if (headers_) {
        for (int i = 0; i < kBlockCount; ++i) {
            // length is in bytes and a stereo frame is 4 bytes, so a full 2,048-byte block counts
            // 512 frames.
            if (busy(headers_[i])) frames += headers_[i].length / 4;
        }
    }
    return frames;
}

uint64_t WaveOutAudio::ring_fill() const { return fill_ / 2; }
