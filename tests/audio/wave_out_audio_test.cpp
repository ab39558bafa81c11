/*
 * Tests WaveOutAudio's buffering path. Pushed stereo frames enter a ring of 16,384 frames, and
 * each whole block of kBlockFrames is copied into one of 16 block slots and written to the fake
 * PcmOut. A slot is reused only after the device reports that its ticket is done, and the search
 * for a free slot starts at next_block. The tests drive playback by setting the fake's played
 * count, then check ring fill, queued frames and which slot each write used. They also cover
 * overflow, flush, failed writes and rate changes that reopen the device.
 */
#include "shell/wave_out_audio.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_pcm_out.h"

namespace {

// The tests show a block is 512 frames: 511 pushed frames stay in the ring, and one more sends out
// a block.
constexpr int kBlock = WaveOutAudio::kBlockFrames;

// Produces consecutive, distinct samples and remembers them, so the order can be checked at the device.
struct Feed {
    // Values keep counting across pushes, including dropped ones, so they stay distinct while one
    // Feed makes fewer than 65,536 samples.
    uint16_t next = 1;
    std::vector<int16_t> sent;

    std::vector<int16_t> make(int frames) {
        std::vector<int16_t> s(size_t(frames) * 2);
        for (auto& v : s) v = static_cast<int16_t>(next++);
        return s;
    }
    void push(WaveOutAudio& audio, int frames) {
        auto s = make(frames);
        sent.insert(sent.end(), s.begin(), s.end());
        audio.push_samples(s.data(), frames);
    }
    // Pushed and then dropped by the audio object (overflow, flush, rate change).
    void push_dropped(WaveOutAudio& audio, int frames) {
        // Advances next without recording, so the expected stream simply skips these samples.
        auto s = make(frames);
        audio.push_samples(s.data(), frames);
    }
};

struct Rig {
    std::shared_ptr<FakePcmLog> log = std::make_shared<FakePcmLog>();
    WaveOutAudio audio{fake_opener(log)};
    FakePcmOut& dev() { return *log->current; }
    // Finds the slot used by the write-th device write by matching the buffer pointer the device
    // received against each slot header's data; returns −1 if none match.
    int slot_of(size_t write) {
        for (int i = 0; i < WaveOutAudio::kBlockCount; ++i)
            if (audio.header(i)->data == dev().blocks.at(write).source) return i;
        return -1;
    }
};

TEST(WaveOutAudio, WithoutDeviceEveryOperationIsInert) {
    auto log = std::make_shared<FakePcmLog>();
    log->fail_opens = true;
    WaveOutAudio audio(fake_opener(log));
    EXPECT_FALSE(audio.open);
    EXPECT_EQ(audio.sample_rate, 32768);
    // Without a device there are no slot headers, a push is dropped, and set_sample_rate neither
    // opens nor changes the rate.
    EXPECT_EQ(audio.header(0), nullptr);
    Feed feed;
    feed.push_dropped(audio, 2000);
    EXPECT_EQ(audio.ring_fill(), 0u);
    EXPECT_EQ(audio.queued_frames(), 0u);
    audio.flush();
    audio.set_sample_rate(48000);
    EXPECT_EQ(log->opens, std::vector<int>{32768});
    EXPECT_EQ(audio.sample_rate, 32768);
}

TEST(WaveOutAudio, OpensAtDefaultRateAndIgnoresEmptyPushes) {
    Rig r;
    EXPECT_TRUE(r.audio.open);
    EXPECT_EQ(r.log->opens, std::vector<int>{32768});
    int16_t one[2] = {1, 2};
    // Null, zero and negative pushes are ignored without touching the ring.
    r.audio.push_samples(nullptr, 600);
    r.audio.push_samples(one, 0);
    r.audio.push_samples(one, -5);
    EXPECT_EQ(r.audio.ring_fill(), 0u);
    EXPECT_TRUE(r.dev().blocks.empty());
}

TEST(WaveOutAudio, WholeBlocksLeaveTheRingAndTheRestWaits) {
    Rig r;
    Feed feed;
    feed.push(r.audio, 511);
    EXPECT_TRUE(r.dev().blocks.empty());
    EXPECT_EQ(r.audio.ring_fill(), 511u);
    feed.push(r.audio, 1);
    ASSERT_EQ(r.dev().blocks.size(), 1u);
    EXPECT_EQ(r.audio.ring_fill(), 0u);

    // 600 = 512 + 88: one more block leaves and 88 frames wait. queued_frames counts ring frames
    // plus the frames of unplayed blocks.
    feed.push(r.audio, 600);
    ASSERT_EQ(r.dev().blocks.size(), 2u);
    EXPECT_EQ(r.audio.ring_fill(), 88u);
    EXPECT_EQ(r.audio.queued_frames(), 88u + 2 * kBlock);
    EXPECT_EQ(r.slot_of(0), 0);
    EXPECT_EQ(r.slot_of(1), 1);
    // next_block names the slot after the last one used.
    EXPECT_EQ(r.audio.next_block(), 2);

    // Played blocks stop counting as queued.
    r.dev().played = 1;
    EXPECT_EQ(r.audio.queued_frames(), 88u + kBlock);
    r.dev().play_all();
    EXPECT_EQ(r.audio.queued_frames(), 88u);
    std::vector<int16_t> expect(feed.sent.begin(), feed.sent.begin() + 2 * 1024);
    EXPECT_EQ(r.dev().stream(), expect);
}

TEST(WaveOutAudio, BusyBlocksHoldSamplesInRingAndFreedBlocksAreSearchedFromNextBlock) {
    Rig r;
    Feed feed;
    feed.push(r.audio, 5 * kBlock);
    r.dev().play_all();
    ASSERT_EQ(r.audio.next_block(), 5);

    // 16 × 512 + 100 frames fill all 16 slots in order 5..15, then 0..4, leaving 100 frames in the
    // ring.
    feed.push(r.audio, 16 * kBlock + 100);  // fills every block, from block 5 round to block 4
    ASSERT_EQ(r.dev().blocks.size(), 21u);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(r.slot_of(5 + k), (5 + k) % 16) << k;
    EXPECT_EQ(r.audio.ring_fill(), 100u);

    // With every ticket unplayed, no slot is free, so all new frames stay in the ring.
    feed.push(r.audio, 2 * kBlock);  // every block busy: nothing leaves the ring
    EXPECT_EQ(r.dev().blocks.size(), 21u);
    EXPECT_EQ(r.audio.ring_fill(), 100u + 2 * kBlock);
    EXPECT_EQ(r.audio.queued_frames(), 100u + 18 * kBlock);

    // Tickets 1..8 are done, but slots 0..4 were rewritten by writes 16..20, whose tickets are not
    // done. Only slots 5, 6 and 7 are free. The ring holds 100 + 1,024 + 512 = 1,636 frames, so
    // three blocks leave and 100 remain.
    r.dev().played = 5 + 3;  // blocks 5, 6, 7 played
    feed.push(r.audio, kBlock);
    ASSERT_EQ(r.dev().blocks.size(), 24u);
    EXPECT_EQ(r.slot_of(21), 5);
    EXPECT_EQ(r.slot_of(22), 6);
    EXPECT_EQ(r.slot_of(23), 7);
    EXPECT_EQ(r.audio.ring_fill(), 100u);
    r.dev().play_all();
    // After all blocks play, submit_blocks finds under a block in the ring, so the last 100 frames
    // (200 samples) never reach the device.
    r.audio.submit_blocks();
    std::vector<int16_t> expect(feed.sent.begin(), feed.sent.end() - 200);
    EXPECT_EQ(r.dev().stream(), expect);
}

TEST(WaveOutAudio, FullRingKeepsEverySampleAndDrainsInOrder) {
    Rig r;
    Feed feed;
    feed.push(r.audio, 16 * kBlock);  // all blocks busy
    // 15,784 frames plus the 600 below exactly fill the 16,384-frame ring, where the read and
    // write indices meet.
    feed.push(r.audio, 31568 / 2);
    ASSERT_EQ(r.audio.ring_fill(), 31568u / 2);
    feed.push(r.audio, 600);
    EXPECT_EQ(r.audio.ring_fill(), 16384u);  // full, and not mistaken for empty
    EXPECT_EQ(r.audio.queued_frames(), 16384u + 16 * kBlock);

    // Each round frees all 16 slots and sends 16 blocks, or 8,192 frames. Two rounds drain the
    // full ring, for 16 + 32 = 48 writes.
    for (int round = 0; round < 2; ++round) {
        r.dev().play_all();
        r.audio.submit_blocks();
    }
    EXPECT_EQ(r.audio.ring_fill(), 0u);
    ASSERT_EQ(r.dev().blocks.size(), 48u);
    EXPECT_EQ(r.dev().stream(), feed.sent);
}

TEST(WaveOutAudio, OverflowEmptiesTheRingAndLaterPushesCarryOn) {
    Rig r;
    Feed feed;
    feed.push(r.audio, 16 * kBlock);
    // The sample count of 32,000 is 16,000 frames; the next 600 would make 16,600, more than the
    // ring holds.
    feed.push_dropped(r.audio, 16000);  // 32,000 samples held
    ASSERT_EQ(r.audio.ring_fill(), 16000u);
    feed.push_dropped(r.audio, 600);
    // Overflow empties the whole ring, including the frames held before the push, and writes
    // nothing to the device.
    EXPECT_EQ(r.audio.ring_fill(), 0u);
    EXPECT_EQ(r.dev().blocks.size(), 16u);

    r.dev().play_all();
    // After an overflow, pushing continues normally; the dropped frames were never recorded, so
    // the stream still matches sent.
    feed.push(r.audio, kBlock);
    EXPECT_EQ(r.dev().stream(), feed.sent);
}

TEST(WaveOutAudio, BlockTakenAtRingEndWrapsToRingStart) {
    Rig r;
    Feed feed;
    feed.push(r.audio, 16 * kBlock);     // all blocks busy
    // The indices count samples in a 32,768-sample ring. 8,192 frames moved the write index to
    // 16,384 samples, and 7,936 frames add 15,872 more.
    feed.push_dropped(r.audio, 7936);    // write index 16,384 -> 32,256
    // The overflowing push is not written; the ring is emptied by moving the read index to the
    // write index, 512 samples before the ring's end.
    feed.push_dropped(r.audio, 16384);   // overflow: read index = write index = 32,256
    ASSERT_EQ(r.audio.ring_fill(), 0u);
    ASSERT_EQ(r.audio.read_index(), 32256u);
    r.dev().play_all();
    // A 512-frame block is 1,024 samples, so both indices end 512 samples past the ring's start.
    feed.push(r.audio, kBlock);          // 512 samples at the ring's end, 512 at its start
    ASSERT_EQ(r.dev().blocks.size(), 17u);
    EXPECT_EQ(r.audio.read_index(), 512u);
    EXPECT_EQ(r.audio.write_index(), 512u);
    EXPECT_EQ(r.dev().stream(), feed.sent);
}

TEST(WaveOutAudio, PushLargerThanTheRingIsDroppedLikeAnOverflow) {
    Rig r;
    Feed feed;
    feed.push_dropped(r.audio, 100);
    // 20,000 frames can never fit, so this push and the 100 frames held before it are all dropped.
    feed.push_dropped(r.audio, 20000);
    EXPECT_EQ(r.audio.ring_fill(), 0u);
    EXPECT_TRUE(r.dev().blocks.empty());
    feed.push(r.audio, kBlock);
    EXPECT_EQ(r.dev().stream(), feed.sent);
}

TEST(WaveOutAudio, FlushCutsSoundAndRestartsAtBlockZero) {
    Rig r;
    Feed feed;
    feed.push(r.audio, 3 * kBlock);
    feed.push_dropped(r.audio, 300);
    ASSERT_EQ(r.audio.next_block(), 3);
    // flush resets the device once, empties the ring, clears every slot's flags and sends the next
    // block to slot 0.
    r.audio.flush();
    EXPECT_EQ(r.dev().resets, 1);
    EXPECT_EQ(r.audio.ring_fill(), 0u);
    EXPECT_EQ(r.audio.queued_frames(), 0u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.audio.header(i)->flags, 0u) << i;

    feed.push(r.audio, kBlock);
    ASSERT_EQ(r.dev().blocks.size(), 4u);
    EXPECT_EQ(r.slot_of(3), 0);
    EXPECT_EQ(r.dev().stream(), feed.sent);  // the 300 dropped frames never reach the device
}

TEST(WaveOutAudio, FailedWriteLeavesTheBlockFreeForReuse) {
    Rig r;
    Feed feed;
    // A failed write does not count its block as queued, and its slot stays free.
    r.dev().fail_writes = true;
    feed.push_dropped(r.audio, kBlock);
    EXPECT_EQ(r.audio.queued_frames(), 0u);
    r.dev().fail_writes = false;
    feed.push(r.audio, kBlock);
    ASSERT_EQ(r.dev().blocks.size(), 1u);
    // The search moved past slot 0 after the failed write, so the next write uses slot 1.
    EXPECT_EQ(r.slot_of(0), 1);
    EXPECT_EQ(r.audio.queued_frames(), uint64_t(kBlock));
    // Block 0 is free again: after 15 more writes the search wraps to it.
    feed.push(r.audio, 15 * kBlock);
    ASSERT_EQ(r.dev().blocks.size(), 16u);
    EXPECT_EQ(r.slot_of(15), 0);
}

TEST(WaveOutAudio, SameZeroOrNegativeRateChangesNothing) {
    Rig r;
    Feed feed;
    feed.push(r.audio, 600);
    // A rate equal to the current one, zero or negative neither reopens nor resets the device, and
    // the 88 held frames stay.
    for (int rate : {32768, 0, -44100}) r.audio.set_sample_rate(rate);
    EXPECT_EQ(r.log->opens.size(), 1u);
    EXPECT_EQ(r.dev().resets, 0);
    EXPECT_EQ(r.audio.ring_fill(), 88u);
}

TEST(WaveOutAudio, NewRateReopensTheDeviceAndDropsQueuedSound) {
    Rig r;
    Feed feed;
    // Three blocks leave and 88 frames wait, so the test checks that a rate change drops both the
    // ring and the queued blocks.
    feed.push(r.audio, 3 * kBlock + 88);
    EXPECT_EQ(r.dev().rate, 32768);

    r.audio.set_sample_rate(32900);
    EXPECT_EQ(r.log->opens, (std::vector<int>{32768, 32900}));
    // Reopening destroys the old device first (closed = 1) before a new one opens at 32,900 Hz.
    EXPECT_EQ(r.log->closed, 1);
    ASSERT_NE(r.log->current, nullptr);
    EXPECT_EQ(r.dev().rate, 32900);
    EXPECT_TRUE(r.audio.open);
    EXPECT_EQ(r.audio.sample_rate, 32900);
    EXPECT_EQ(r.audio.ring_fill(), 0u);
    EXPECT_EQ(r.audio.queued_frames(), 0u);

    Feed fresh;
    fresh.push(r.audio, kBlock);
    ASSERT_EQ(r.dev().blocks.size(), 1u);
    // The slot search restarts at 0 on the new device.
    EXPECT_EQ(r.slot_of(0), 0);
    EXPECT_EQ(r.dev().stream(), fresh.sent);
}

TEST(WaveOutAudio, FailedReopenSaysSoOnceAndStaysSilent) {
    Rig r;
    Feed feed;
    feed.push(r.audio, 600);
    r.log->fail_opens = true;
    testing::internal::CaptureStderr();
    r.audio.set_sample_rate(44100);
    r.audio.set_sample_rate(48000);
    const std::string err = testing::internal::GetCapturedStderr();
    // Only the first failed reopen prints; the second set_sample_rate makes no open attempt, as
    // opens shows.
    EXPECT_EQ(err, "Audio: cannot reopen the device at 44100 Hz; sound is off\n");
    EXPECT_FALSE(r.audio.open);
    // The rate stays at the last one that opened, and the old device is gone, so current is null.
    EXPECT_EQ(r.audio.sample_rate, 32768);
    EXPECT_EQ(r.log->current, nullptr);
    EXPECT_EQ(r.log->opens, (std::vector<int>{32768, 44100}));
    feed.push_dropped(r.audio, 2000);
    EXPECT_EQ(r.audio.ring_fill(), 0u);
    EXPECT_EQ(r.audio.queued_frames(), 0u);
}

}  // namespace
