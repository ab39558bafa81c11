// The demo cartridge driven through our own layer, as the game loop drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "backend/mgba_layer.h"
#include "backend/mgba_probe_backend.h"
#include "core/gba_keys.h"
#include "demo_core_fixture.h"
#include "test_support.h"

namespace {

using DemoThroughLayer = DemoCoreTest;

TEST_F(DemoThroughLayer, KeysMoveTheCursorAndMakeSound) {
    EXPECT_EQ(col(), uint32_t(kqdemo::kStartCol));
    EXPECT_EQ(row(), uint32_t(kqdemo::kStartRow));
    tap(kRight);
    tap(kDown);
    tap(kDown);
    EXPECT_EQ(col(), uint32_t(kqdemo::kStartCol + 1));
    EXPECT_EQ(row(), uint32_t(kqdemo::kStartRow + 2));
    EXPECT_EQ(kq_mgba_read8(core_, kqdemo::kHudCol), col());
    EXPECT_TRUE(any_sound_);
    EXPECT_EQ(kq_mgba_audio_sample_rate(core_), 32768u);
    // The picture is not one flat colour.
    EXPECT_NE(std::count(video_.begin(), video_.end(), video_[0]), static_cast<long>(video_.size()));
}

TEST_F(DemoThroughLayer, StateFilesCarryTheCursorAndSaveData) {
    kqtest::TempDir dir;
    tap(kA);  // an order on the unit under the cursor: counter and SRAM change
    const uint32_t orders = kq_mgba_read16(core_, kqdemo::kOrderCount);
    ASSERT_GT(orders, 0u);
    const std::string path = dir.file("state_0.ss");
    ASSERT_TRUE(kq_mgba_save_state(core_, path.c_str()));
    tap(kRight);
    tap(kA);
    ASSERT_NE(col(), uint32_t(kqdemo::kStartCol));
    ASSERT_TRUE(kq_mgba_load_state(core_, path.c_str()));
    EXPECT_EQ(col(), uint32_t(kqdemo::kStartCol));
    EXPECT_EQ(kq_mgba_read16(core_, kqdemo::kOrderCount), orders);
}

// The demo writes "KQSV", its order count (u32 LE) and the acted flags to SRAM at every order.
TEST_F(DemoThroughLayer, SaveMemoryIsReadAndPutIn) {
    auto orders_in = [](const std::vector<uint8_t>& m) {
        return m.size() < 8 ? 0xFFFFFFFFu : uint32_t(m[4] | m[5] << 8 | m[6] << 16 | uint32_t(m[7]) << 24);
    };
    std::vector<uint8_t> memory{1, 2, 3};
    ASSERT_TRUE(kq_mgba_read_save_memory(core_, memory));
    EXPECT_TRUE(memory.empty());  // not used yet

    tap(kA);
    ASSERT_TRUE(kq_mgba_read_save_memory(core_, memory));
    ASSERT_EQ(memory.size(), 0x8000u);
    EXPECT_EQ(std::string(memory.begin(), memory.begin() + 4), "KQSV");
    EXPECT_EQ(orders_in(memory), 1u);

    // A snapshot restores the save memory it captured.
    VFile* snapshot = kq_mgba_capture_snapshot(core_);
    ASSERT_NE(snapshot, nullptr);
    tap(kA);  // the same unit again
    ASSERT_TRUE(kq_mgba_read_save_memory(core_, memory));
    EXPECT_EQ(orders_in(memory), 2u);
    ASSERT_TRUE(kq_mgba_restore_snapshot(core_, snapshot));
    kq_mgba_free_snapshot(snapshot);
    ASSERT_TRUE(kq_mgba_read_save_memory(core_, memory));
    EXPECT_EQ(orders_in(memory), 1u);

    // Put in: empty is erased memory; a shorter image reads as erased past its end.
    ASSERT_TRUE(kq_mgba_load_save_memory(core_, nullptr, 0));
    ASSERT_TRUE(kq_mgba_read_save_memory(core_, memory));
    EXPECT_EQ(memory, std::vector<uint8_t>(0x8000, 0xFF));
    const std::vector<uint8_t> image{'K', 'Q', 'S', 'V', 7, 0, 0, 0};
    ASSERT_TRUE(kq_mgba_load_save_memory(core_, image.data(), image.size()));
    ASSERT_TRUE(kq_mgba_read_save_memory(core_, memory));
    ASSERT_EQ(memory.size(), 0x8000u);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), memory.begin()));
    EXPECT_EQ(std::count(memory.begin() + 8, memory.end(), 0xFF), 0x8000 - 8);
    EXPECT_EQ(kq_mgba_read8(core_, kqdemo::kSram + 4), 7u);  // the game sees it
    tap(kA);
    ASSERT_TRUE(kq_mgba_read_save_memory(core_, memory));
    EXPECT_EQ(orders_in(memory), 2u);
}

// Put in before the first frame, as at boot: the game finds it, and it reads back unchanged
// until the game uses the memory.
TEST(DemoSaveMemory, PutInAtBoot) {
    std::vector<uint32_t> video(240 * 160);
    mCore* core = kq_mgba_create(KQ_BUILD_DIR "/demo/demo.gba", video.data(), 240);
    ASSERT_NE(core, nullptr);
    const std::vector<uint8_t> image{'K', 'Q', 'S', 'V', 5, 0, 0, 0, 1};
    ASSERT_TRUE(kq_mgba_load_save_memory(core, image.data(), image.size()));
    for (int i = 0; i < 60; ++i) kq_mgba_run_frame(core, 0);
    std::vector<uint8_t> memory;
    ASSERT_TRUE(kq_mgba_read_save_memory(core, memory));
    EXPECT_EQ(memory, image);
    EXPECT_EQ(kq_mgba_read8(core, kqdemo::kSram + 4), 5u);
    ASSERT_TRUE(kq_mgba_read_save_memory(core, memory));
    EXPECT_EQ(memory.size(), 0x8000u);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), memory.begin()));
    kq_mgba_destroy(core);

    // Without a core nothing happens.
    EXPECT_FALSE(kq_mgba_read_save_memory(nullptr, memory));
    EXPECT_TRUE(memory.empty());
    EXPECT_FALSE(kq_mgba_load_save_memory(nullptr, image.data(), image.size()));
}

TEST_F(DemoThroughLayer, ProbeSeesTheDemoMemory) {
    kq::MgbaProbeBackend probe;
    probe.attach(core_);
    EXPECT_TRUE(probe.available());
    size_t iwram_size = 0;
    const uint8_t* iwram = probe.iwram(iwram_size);
    ASSERT_NE(iwram, nullptr);
    EXPECT_EQ(iwram[kqdemo::kMapView - 0x03000000], 1);
    EXPECT_EQ(iwram[kqdemo::kCursorCol - 0x03000000], kqdemo::kStartCol);
}

}  // namespace

namespace {

// Save files of any size and content, put in at boot as the session does: the game runs and
// saves over them without a crash or a sanitizer report, and the memory reads back.
TEST(DemoSaveMemory, AnySaveFileBootsAndTheGameSavesOverIt) {
    std::mt19937 rng(2026);
    std::vector<size_t> sizes{0, 1, 7, 512, 0x2000, 0x7FFF, 0x8000, 0x8001, 0x10000, 0x20000, 0x20010, 1u << 20};
    std::uniform_int_distribution<size_t> any_size(0, 1u << 18);
    for (int i = 0; i < 20; ++i) sizes.push_back(any_size(rng));
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> image(size);
        for (uint8_t& b : image) b = static_cast<uint8_t>(rng());
        std::vector<uint32_t> video(240 * 160);
        mCore* core = kq_mgba_create(KQ_BUILD_DIR "/demo/demo.gba", video.data(), 240);
        ASSERT_NE(core, nullptr);
        ASSERT_TRUE(kq_mgba_load_save_memory(core, image.data(), image.size()));
        for (int f = 0; f < 40; ++f) kq_mgba_run_frame(core, f == 30 ? gba_key::kA : 0);
        std::vector<uint8_t> memory;
        EXPECT_TRUE(kq_mgba_read_save_memory(core, memory));
        ASSERT_GE(memory.size(), 4u);
        EXPECT_EQ(std::string(memory.begin(), memory.begin() + 4), "KQSV");  // the order was saved
        kq_mgba_destroy(core);
    }
}

}  // namespace
