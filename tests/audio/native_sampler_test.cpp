/*
 * Tests the native mixer in WaveOutAudio. mix_native_tick turns CPU cycles into stereo frames at
 * 512 cycles per frame, up to 1,024 held frames. Each frame is built from the latched FIFO A and B
 * samples, routed and scaled by SOUNDCNT_H, and nothing is counted unless the master enable bit in
 * SOUNDCNT_X is set. flush_native_mix moves the held frames into the ring, and whole 512-frame
 * blocks go on to the fake device.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fake_pcm_out.h"
#include "recomp/native_memory.h"
#include "shell/wave_out_audio.h"

namespace {

// Register addresses the tests write through native_write8/16 to set routing and volume and to set
// or clear master enable.
constexpr uint32_t kSoundCntH = 0x04000082;
constexpr uint32_t kSoundCntX = 0x04000084;

struct Sampler {
    std::shared_ptr<FakePcmLog> log = std::make_shared<FakePcmLog>();
    WaveOutAudio audio{fake_opener(log)};
    std::unique_ptr<NativeMemory> memory = std::make_unique<NativeMemory>();  // master enable preset on
};

TEST(NativeSampler, FramesAndCycles) {
    struct Step {
        uint32_t cycles;
        int32_t frames;   // native_mix_frames after the step
        uint32_t left;    // native_mix_cycles after the step
    };
    struct Case {
        const char* name;
        bool master_enable;
        int32_t start_frames;
        std::vector<Step> steps;
    };
    // Worked numbers: 1,500 = 2 × 512 + 476. In the second case, 511 cycles gives 0 frames; adding
    // 1 reaches 512, giving one frame and 0 left; 1,023 gives one more frame with 511 left; 511 +
    // 513 = 1,024 gives two frames, for 4 in total. With 1,020 frames held, 3,079 cycles would
    // make 6 frames but only 4 fit, so 1,031 cycles remain. The last case shows the leftover count
    // stops at 0xFFFFFFFF.
    const Case cases[] = {
        {"1,500 cycles: two frames, 476 left", true, 0, {{1500, 2, 476}}},
        {"cycles add up across ticks", true, 0, {{511, 0, 511}, {1, 1, 0}, {1023, 2, 511}, {513, 4, 0}}},
        {"master enable off counts nothing", false, 0, {{1500, 0, 0}, {100000, 0, 0}}},
        {"full mix keeps the cycles", true, 1024, {{1500, 1024, 1500}, {600, 1024, 2100}}},
        {"fills up to 1,024 and keeps the rest", true, 1020, {{512 * 6 + 7, 1024, 512 * 2 + 7}}},
        {"count saturates instead of wrapping", true, 1024, {{0xFFFFFF00u, 1024, 0xFFFFFF00u}, {0x200, 1024, 0xFFFFFFFFu}}},
    };
    for (const Case& c : cases) {
        Sampler s;
        // Bit 0x80 of SOUNDCNT_X is master enable; writing 0x00 clears the preset enable for the
        // off case.
        native_write8(*s.memory, kSoundCntX, c.master_enable ? 0x80 : 0x00);
        // Presets how many frames are already held, to test the 1,024-frame ceiling.
        s.audio.native_mix_frames = c.start_frames;
        for (const Step& step : c.steps) {
            s.audio.mix_native_tick(*s.memory, step.cycles);
            EXPECT_EQ(s.audio.native_mix_frames, step.frames) << c.name << " after " << step.cycles;
            EXPECT_EQ(s.audio.native_mix_cycles, step.left) << c.name << " after " << step.cycles;
        }
    }
}

TEST(NativeSampler, RoutingAndVolume) {
    struct Case {
        uint16_t soundcnt_h;
        int8_t a, b;
        int16_t left, right;
    };
    // From these cases: 0x0100 routes A right, 0x0200 A left, 0x1000 B right and 0x2000 B left,
    // with bits 0x0004 and 0x0008 raising A and B from half volume (×2) to full (×4). Routed
    // channels add. For example, 0x1204 gives left 10 × 4 = 40 and right −3 × 2 = −6, and 0x330C
    // with −128 on both gives −512 − 512 = −1,024.
    const Case cases[] = {
        {0x0000, 10, -3, 0, 0},             // routed nowhere
        {0x0300, 10, -3, 20, 20},           // A both sides at half volume
        {0x0304, 10, -3, 40, 40},           // A full volume
        {0x3008, 10, -3, -12, -12},         // B both sides, full
        {0x1204, 10, -3, 40, -6},           // A left full, B right half
        {0x330C, -128, -128, -1024, -1024}, // both full on both sides
        {0x3300, 127, 127, 508, 508},
        {0x330C, 0, 0, 0, 0},               // silent FIFOs give silence
    };
    for (const Case& c : cases) {
        Sampler s;
        native_write16(*s.memory, kSoundCntH, c.soundcnt_h);
        s.audio.fifo_a_sample = c.a;
        s.audio.fifo_b_sample = c.b;
        // 1,024 cycles is exactly two frames, so both frames are checked and no cycles are left
        // over.
        s.audio.mix_native_tick(*s.memory, 1024);
        ASSERT_EQ(s.audio.native_mix_frames, 2) << std::hex << c.soundcnt_h;
        // Both frames are identical because the FIFO samples stay latched across the tick.
        for (int f = 0; f < 2; ++f) {
            EXPECT_EQ(s.audio.native_mix[size_t(f) * 2], c.left) << std::hex << c.soundcnt_h;
            EXPECT_EQ(s.audio.native_mix[size_t(f) * 2 + 1], c.right) << std::hex << c.soundcnt_h;
        }
    }
}

TEST(NativeSampler, FlushSubmitsWholeBlocks) {
    Sampler s;
    // Half volume doubles each sample, so every frame should be left 3 × 2 = 6 and right −5 × 2 =
    // −10.
    native_write16(*s.memory, kSoundCntH, 0x1200);  // A left, B right, half volume
    s.audio.fifo_a_sample = 3;
    s.audio.fifo_b_sample = -5;

    s.audio.flush_native_mix();  // nothing held: nothing happens
    EXPECT_TRUE(s.log->current->blocks.empty());
    EXPECT_EQ(s.audio.ring_fill(), 0u);

    // 511 × 512 cycles make 511 frames, one short of a block, so all of them wait in the ring and
    // none reach the device.
    s.audio.mix_native_tick(*s.memory, 511 * 512);
    s.audio.flush_native_mix();
    EXPECT_EQ(s.audio.native_mix_frames, 0);
    EXPECT_EQ(s.audio.ring_fill(), 511u);
    EXPECT_TRUE(s.log->current->blocks.empty());

    // A single cycle makes no frame; it is kept in native_mix_cycles for later ticks.
    s.audio.mix_native_tick(*s.memory, 1);
    s.audio.flush_native_mix();  // a tick below one frame leaves nothing to push
    EXPECT_EQ(s.audio.ring_fill(), 511u);

    // This tick carries over the 1 cycle from before, giving 600 more frames; 511 + 600 = 1,111 =
    // 2 × 512 + 87.
    s.audio.mix_native_tick(*s.memory, 600 * 512);  // 1,111 frames in all: two blocks and 87 left
    s.audio.flush_native_mix();
    ASSERT_EQ(s.log->current->blocks.size(), 2u);
    EXPECT_EQ(s.audio.ring_fill(), 87u);
    const std::vector<int16_t> stream = s.log->current->stream();
    // Two blocks of 512 stereo frames give 2,048 samples.
    ASSERT_EQ(stream.size(), 2048u);
    for (size_t i = 0; i < stream.size(); i += 2) {
        ASSERT_EQ(stream[i], 6);
        ASSERT_EQ(stream[i + 1], -10);
    }
}

// When the device fails to open, ticks neither make frames nor keep cycles, and a flush leaves
// preset frames untouched.
TEST(NativeSampler, ClosedDeviceDoesNothing) {
    auto log = std::make_shared<FakePcmLog>();
    log->fail_opens = true;
    WaveOutAudio audio(fake_opener(log));
    auto memory = std::make_unique<NativeMemory>();
    audio.mix_native_tick(*memory, 5000);
    EXPECT_EQ(audio.native_mix_frames, 0);
    EXPECT_EQ(audio.native_mix_cycles, 0u);
    audio.native_mix_frames = 3;
    audio.flush_native_mix();
    EXPECT_EQ(audio.native_mix_frames, 3);
}

}  // namespace
