// The demo cartridge driven through our own layer, as the game loop drives it.
#include <gtest/gtest.h>

#include <vector>

#include "backend/mgba_layer.h"
#include "backend/mgba_probe_backend.h"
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
