#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pcm_out.h"

// Audio device stand-in: keeps every block written and lets the test decide how many have played.
struct FakePcmLog;

class FakePcmOut final : public kqp::PcmOut {
public:
    FakePcmOut(std::shared_ptr<FakePcmLog> log, int rate) : log_(std::move(log)), rate(rate) {}
    ~FakePcmOut() override;

    bool write(const int16_t* interleaved, uint32_t frames, uint64_t& ticket) override {
        if (fail_writes) return false;
        blocks.push_back({interleaved, std::vector<int16_t>(interleaved, interleaved + frames * 2)});
        ticket = blocks.size();
        return true;
    }
    bool done(uint64_t ticket) const override { return ticket <= played; }
    uint64_t queued_frames() const override {
        uint64_t frames = 0;
        for (size_t i = played; i < blocks.size(); ++i) frames += blocks[i].samples.size() / 2;
        return frames;
    }
    void reset() override {
        played = blocks.size();
        ++resets;
    }

    // Marks every block written so far as played.
    void play_all() { played = blocks.size(); }
    // Every sample written, in order.
    std::vector<int16_t> stream() const {
        std::vector<int16_t> out;
        for (const auto& b : blocks) out.insert(out.end(), b.samples.begin(), b.samples.end());
        return out;
    }

    struct Block {
        const int16_t* source;  // the block buffer handed over
        std::vector<int16_t> samples;
    };
    std::shared_ptr<FakePcmLog> log_;
    int rate;
    std::vector<Block> blocks;
    uint64_t played = 0;
    int resets = 0;
    bool fail_writes = false;
};

struct FakePcmLog {
    std::vector<int> opens;       // rate of every open attempt
    bool fail_opens = false;
    int closed = 0;
    FakePcmOut* current = nullptr;  // the open device, if any
};

inline FakePcmOut::~FakePcmOut() {
    ++log_->closed;
    if (log_->current == this) log_->current = nullptr;
}

inline kqp::PcmOpener fake_opener(const std::shared_ptr<FakePcmLog>& log) {
    return [log](int rate) -> std::unique_ptr<kqp::PcmOut> {
        log->opens.push_back(rate);
        if (log->fail_opens) return nullptr;
        auto device = std::make_unique<FakePcmOut>(log, rate);
        log->current = device.get();
        return device;
    };
}
