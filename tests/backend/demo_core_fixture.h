// The demo cartridge on a core of our own layer, booted for 60 frames, driven frame by frame.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "../../demo/demo_layout.h"
#include "backend/mgba_layer.h"

class DemoCoreTest : public ::testing::Test {
protected:
    static constexpr GbaKeys kRight = 0x010, kDown = 0x080, kA = 0x001;

    void SetUp() override {
        core_ = kq_mgba_create(KQ_BUILD_DIR "/demo/demo.gba", video_.data(), 240);
        ASSERT_NE(core_, nullptr);
        run(60, 0);
    }
    void TearDown() override {
        if (core_ != nullptr) kq_mgba_destroy(core_);
    }
    // Runs `frames` frames with `keys` held, draining the sound each frame.
    void run(int frames, GbaKeys keys) {
        for (int i = 0; i < frames; ++i) {
            kq_mgba_run_frame(core_, keys);
            audio_frames_ += kq_mgba_read_audio(core_, scratch_.data(), 4096);
            for (size_t s = 0; s < scratch_.size(); ++s) any_sound_ |= scratch_[s] != 0;
        }
    }
    // One frame pressed (shorter than the demo's key repeat), then a rest.
    void tap(GbaKeys keys) {
        run(1, keys);
        run(3, 0);
    }
    uint32_t col() { return kq_mgba_read16(core_, kqdemo::kCursorCol); }
    uint32_t row() { return kq_mgba_read16(core_, kqdemo::kCursorRow); }

    std::vector<uint32_t> video_ = std::vector<uint32_t>(240 * 160);
    std::vector<int16_t> scratch_ = std::vector<int16_t>(8192);
    mCore* core_ = nullptr;
    size_t audio_frames_ = 0;
    bool any_sound_ = false;
};
