// The layer's rules for a null core, missing members of the function table and the log filter,
// checked against a hand-made core.
#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/mgba_compat.h"
#include "backend/mgba_layer.h"
#include "fake_core.h"
#include "test_support.h"

#if !KQ_MGBA_AUDIO_BUFFER
#include <mgba/core/blip_buf.h>
#endif

namespace {

using kqtest::FakeCore;

std::string show(bool v) { return v ? "true" : "false"; }
std::string show(const void* p) { return p != nullptr ? "ptr" : "null"; }
std::string show(uint64_t v) { return std::to_string(v); }

// One entry point per row: call renders its return value with show, so a single expected string
// covers both the null core and the all-null FakeCore.
struct Row {
    const char* function;
    std::function<std::string(mCore*)> call;
    std::string result;          // for a null core and for a core whose members are all missing
    std::string missing_stderr;  // printed for the missing member (nothing for a null core)
};

std::vector<Row> rows() {
    // Static, so the captureless lambdas can use them; 64 samples hold the 32 interleaved stereo
    // frames that read_audio asks for.
    static int16_t audio[64];
    static uint32_t video[4];
    return {
        {"destroy", [](mCore* c) { kq_mgba_destroy(c); return std::string(); }, "", ""},
        {"reset", [](mCore* c) { kq_mgba_reset(c); return std::string(); }, "", ""},
        {"run_frame", [](mCore* c) { kq_mgba_run_frame(c, 0x3FF); return std::string(); }, "", ""},
        {"read_audio", [](mCore* c) { return show(uint64_t{kq_mgba_read_audio(c, audio, 32)}); }, "0", ""},
        {"audio_sample_rate", [](mCore* c) { return show(uint64_t{kq_mgba_audio_sample_rate(c)}); }, "0", ""},
        {"read8", [](mCore* c) { return show(uint64_t{kq_mgba_read8(c, 0x03000000)}); }, "0", ""},
        {"read16", [](mCore* c) { return show(uint64_t{kq_mgba_read16(c, 0x04000000)}); }, "0", ""},
        {"write8", [](mCore* c) { kq_mgba_write8(c, 0x03000000, 1); return std::string(); }, "", ""},
        {"write16", [](mCore* c) { kq_mgba_write16(c, 0x03000000, 1); return std::string(); }, "", ""},
        {"save_state", [](mCore* c) { return show(kq_mgba_save_state(c, "/nonexistent-dir/x.ss")); }, "false", ""},
        {"load_state", [](mCore* c) { return show(kq_mgba_load_state(c, "/nonexistent-dir/x.ss")); }, "false", ""},
        {"capture_snapshot", [](mCore* c) { return show(static_cast<void*>(kq_mgba_capture_snapshot(c))); },
         "null", ""},
        {"restore_snapshot",
         [](mCore* c) {
             // An empty memory chunk, closed by the test whatever the result, since the layer is
             // only lent the handle.
             VFile* file = VFileMemChunk(nullptr, 0);
             const bool ok = kq_mgba_restore_snapshot(c, file);
             file->close(file);
             return show(ok);
         },
         "false", ""},
        {"memory_block",
         [](mCore* c) {
             // Preset to 99, so the expected "size 0" shows the layer clears the size on failure.
             size_t size = 99;
             void* p = kq_mgba_memory_block(c, "oam", &size);
             return show(p) + " size " + show(uint64_t{size});
         },
         "null size 0", ""},
        {"set_video_buffer", [](mCore* c) { kq_mgba_set_video_buffer(c, video, 2); return std::string(); }, "",
         "[mgba] setVideoBuffer is NULL\n"},
    };
}

TEST(LayerRules, NullCoreAndMissingMembersTable) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.function);
        // Stderr is captured around each call, so the null-core case must print nothing while the
        // missing-member case may print its one line.
        testing::internal::CaptureStderr();
        EXPECT_EQ(row.call(nullptr), row.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "null core";

        FakeCore fake;  // every member null
        testing::internal::CaptureStderr();
        EXPECT_EQ(row.call(&fake.core), row.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.missing_stderr) << "members missing";
    }
}

TEST(LayerRules, CallsReachTheCoreWithWidenedKeysAndTheMappedSegment) {
    FakeCore fake;
    // fill_all sets every member, so every layer call below is recorded.
    fake.fill_all();
    mCore* c = &fake.core;
    kq_mgba_run_frame(c, 0xFFFF);
    EXPECT_EQ(kq_mgba_read8(c, 0x03000010), 0xABu);
    EXPECT_EQ(kq_mgba_read16(c, 0x04000000), 0xABCDu);
    kq_mgba_write8(c, 0x02000001, 0x7F);
    kq_mgba_write16(c, 0x02000002, 0xBEEF);
    kq_mgba_reset(c);
    uint32_t video[8];
    kq_mgba_set_video_buffer(c, video, 240);
    kq_mgba_destroy(c);
    // Reads and writes reach the raw members with segment -1, and destroy ends in deinit.
    const std::vector<std::string> expected = {
        "setKeys(0xFFFF)", "runFrame", "rawRead8(0x3000010,-1)", "rawRead16(0x4000000,-1)",
        "rawWrite8(0x2000001,-1,0x7F)", "rawWrite16(0x2000002,-1,0xBEEF)", "reset", "setVideoBuffer(240)",
        "deinit"};
    EXPECT_EQ(fake.calls, expected);
}

TEST(LayerRules, RunFrameSkipsOnlyTheMissingMember) {
    {
        // Each block builds a fresh FakeCore, so the calls lists do not mix.
        FakeCore fake;
        fake.fill_all();
        fake.core.setKeys = nullptr;
        kq_mgba_run_frame(&fake.core, 1);
        EXPECT_EQ(fake.calls, std::vector<std::string>{"runFrame"});
    }
    {
        FakeCore fake;
        fake.fill_all();
        fake.core.runFrame = nullptr;
        // With runFrame missing, the keys 0x201 still reach setKeys unchanged.
        kq_mgba_run_frame(&fake.core, 0x201);
        EXPECT_EQ(fake.calls, std::vector<std::string>{"setKeys(0x201)"});
    }
}

TEST(LayerRules, ReadAudioRefusesEmptyRequestsWithoutCallingTheCore) {
    FakeCore fake;
    fake.fill_all();
    int16_t samples[8] = {};
    // A zero count and a null buffer both return 0 before any core member is called, although all
    // are set.
    EXPECT_EQ(kq_mgba_read_audio(&fake.core, samples, 0), 0u);
    EXPECT_EQ(kq_mgba_read_audio(&fake.core, nullptr, 4), 0u);
    EXPECT_TRUE(fake.calls.empty());
}

#if !KQ_MGBA_AUDIO_BUFFER
// Global, because the captureless lambda given to getAudioChannel must convert to a plain function
// pointer.
blip_t* g_channels[2];

TEST(LayerRules, ReadAudioInterleavesTheTwoChannels) {
    FakeCore fake;
    fake.core.getAudioChannel = [](mCore*, int ch) -> blip_t* { return ch < 2 ? g_channels[ch] : nullptr; };
    g_channels[0] = blip_new(1024);
    g_channels[1] = blip_new(1024);
    // Equal input and output rates make one clock give one sample, so ending the frame at 200
    // clocks leaves 200 samples per channel.
    for (blip_t* b : g_channels) blip_set_rates(b, 32768, 32768);
    blip_add_delta(g_channels[0], 0, 8000);
    blip_add_delta(g_channels[1], 0, -8000);
    for (blip_t* b : g_channels) blip_end_frame(b, 200);

    EXPECT_EQ(kq_mgba_audio_sample_rate(&fake.core), 32768u);
    // 300 interleaved stereo frames: left at even indexes, right at odd ones.
    std::vector<int16_t> out(2 * 300, 0);
    const size_t frames = kq_mgba_read_audio(&fake.core, out.data(), 300);
    // Only up to 200 frames exist, so the request for 300 cannot be filled.
    EXPECT_GT(frames, 100u);
    EXPECT_LE(frames, 200u);
    // After the step settles, left is positive and right negative in every frame.
    for (size_t i = 50; i < frames; ++i) {
        EXPECT_GT(out[2 * i], 1000) << i;
        EXPECT_LT(out[2 * i + 1], -1000) << i;
    }
    // The first read consumed every buffered sample.
    EXPECT_EQ(kq_mgba_read_audio(&fake.core, out.data(), 300), 0u) << "buffer drained";

    blip_delete(g_channels[1]);
    // With the slot null, getAudioChannel returns null for channel 1, and the read returns 0 even
    // though channel 0 is still there.
    g_channels[1] = nullptr;
    EXPECT_EQ(kq_mgba_read_audio(&fake.core, out.data(), 300), 0u) << "one channel missing";
    blip_delete(g_channels[0]);
}
#endif

TEST(LayerRules, SnapshotSizeAndFreeOfHandles) {
    EXPECT_EQ(kq_mgba_snapshot_size(nullptr), 0u);
    // Freeing a null handle must be a no-op.
    kq_mgba_free_snapshot(nullptr);
    VFile* file = VFileMemChunk("abcdef", 6);
    EXPECT_EQ(kq_mgba_snapshot_size(file), 6u);
    // The real size member is saved and put back before the free, so cleanup uses the file's own
    // function.
    static ssize_t (*real_size)(VFile*) = nullptr;
    real_size = file->size;
    file->size = [](VFile*) -> ssize_t { return -5; };
    EXPECT_EQ(kq_mgba_snapshot_size(file), 0u) << "a negative size reads as 0";
    file->size = real_size;
    kq_mgba_free_snapshot(file);
}

TEST(LayerRules, MemoryBlockLookup) {
    struct Case {
        const char* what;
        std::function<void(FakeCore&)> setup;
        const char* name;
        bool found;
        size_t size;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"match by exact name", [](FakeCore& f) { f.add_block(0, "wram", 16); f.add_block(1, "oam", 1024); }, "oam",
         true, 1024, {"listMemoryBlocks", "getMemoryBlock(1)"}},
        {"case matters", [](FakeCore& f) { f.add_block(0, "OAM", 1024); }, "oam", false, 0, {"listMemoryBlocks"}},
        {"entries without a name are skipped",
         [](FakeCore& f) { f.add_block(0, nullptr, 8); f.add_block(1, "iwram", 32); }, "iwram", true, 32,
         {"listMemoryBlocks", "getMemoryBlock(1)"}},
        {"unknown name", [](FakeCore& f) { f.add_block(0, "wram", 16); }, "vram", false, 0, {"listMemoryBlocks"}},
        {"empty list", [](FakeCore&) {}, "oam", false, 0, {"listMemoryBlocks"}},
        {"null list", [](FakeCore& f) { f.null_block_list = true; }, "oam", false, 0, {"listMemoryBlocks"}},
        {"first match wins even when it gives null",
         [](FakeCore& f) {
             // null_memory makes getMemoryBlock return null, and the lookup stops at index 0
             // without trying the second "oam".
             f.add_block(0, "oam", 1024);
             f.add_block(1, "oam", 1024);
             f.null_memory = true;
         },
         "oam", false, 0, {"listMemoryBlocks", "getMemoryBlock(0)"}},
        {"null name", [](FakeCore& f) { f.add_block(0, "oam", 1024); }, nullptr, false, 0, {}},
        {"no getMemoryBlock",
         [](FakeCore& f) {
             // With getMemoryBlock missing, not even listMemoryBlocks is called.
             f.add_block(0, "oam", 1024);
             f.core.getMemoryBlock = nullptr;
         },
         "oam", false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCore fake;
        fake.fill_all();
        c.setup(fake);
        // Preset to 77, so the expected 0 on each miss shows the layer writes the size.
        size_t size = 77;
        void* p = kq_mgba_memory_block(&fake.core, c.name, &size);
        EXPECT_EQ(p != nullptr, c.found);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(fake.calls, c.calls);
        if (c.found) {
            fake.calls.clear();
            // A null size pointer must still give the same block, with no size written.
            EXPECT_EQ(kq_mgba_memory_block(&fake.core, c.name, nullptr), p) << "null size pointer";
        }
    }
}

// Calls the log callback the way the library does, with a va_list.
std::string log_through(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    testing::internal::CaptureStderr();
    // The logger is null and the category is 0; only the level and the formatted text decide the
    // output.
    kq_mgba_log(nullptr, 0, level, format, args);
    va_end(args);
    return testing::internal::GetCapturedStderr();
}

TEST(LayerRules, LogKeepsFatalErrorAndWarningOnly) {
    struct Case {
        int level;
        bool printed;
    };
    // fatal, error, warning, info, debug, stub, game error
    const Case cases[] = {{0x01, true},  {0x02, true},  {0x04, true}, {0x08, false},
                          {0x10, false}, {0x20, false}, {0x40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(log_through(c.level, "value %d", 42), c.printed ? "[mgba] value 42\n" : "");
    }
}

TEST(LayerRules, LogCutsLongMessagesTo511Characters) {
    const std::string long_text(600, 'w');
    // A 600-character message is cut to 511 characters, and a message of exactly 511 passes whole;
    // both get the "[mgba] " prefix and a newline.
    EXPECT_EQ(log_through(0x04, "%s", long_text.c_str()), "[mgba] " + std::string(511, 'w') + "\n");
    const std::string fits(511, 'e');
    EXPECT_EQ(log_through(0x02, "%s", fits.c_str()), "[mgba] " + fits + "\n");
}

// A flood of one library message: three lines, then the count once the layer flushes.
TEST(LayerRules, LogHoldsBackAFloodOfOneMessage) {
    std::string err;
    // i % 2 alternates the address between 0800011C and 0800011D. After three printed lines, the
    // remaining 997 of the 1000 are held back even though their text differs. The different
    // "Illegal opcode" message still prints at once.
    for (int i = 0; i < 1000; ++i) err += log_through(0x04, "Jumped to invalid address: %08X", 0x0800011C + i % 2);
    err += log_through(0x04, "Illegal opcode: %08x", 0xe710b710);
    EXPECT_EQ(err,
              "[mgba] Jumped to invalid address: 0800011C\n[mgba] Jumped to invalid address: 0800011D\n"
              "[mgba] Jumped to invalid address: 0800011C\n[mgba] Illegal opcode: e710b710\n");
    testing::internal::CaptureStderr();
    // Flushing prints the held message and the count 997, which is 1000 messages minus the 3
    // already printed.
    kq_mgba_flush_log();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[mgba] Jumped to invalid address: 0800011C\n[mgba] last message repeated 997 times\n");
}

}  // namespace
