// The snapshot adapters on the demo cartridge: the histories walk the real core back.
#include "backend/snapshot_adapters.h"

#include <gtest/gtest.h>

#include <vector>

#include "../../demo/demo_layout.h"
#include "backend/mgba_layer.h"
#include "core/console.h"
#include "demo_core_fixture.h"
#include "test_support.h"

namespace {

class SnapshotAdapters : public DemoCoreTest {
protected:
    kq::ConsoleCapture console_;
};

TEST_F(SnapshotAdapters, UndoStackRestoresOrderPointsOnTheCore) {
    UndoStack undo(10);
    RewindHistory rewind(240, 20, 298);
    bind_snapshot_histories(core_, true, undo, rewind);
    const uint32_t start = col();
    ASSERT_TRUE(undo.capture());
    tap(kRight);
    ASSERT_TRUE(undo.capture());
    tap(kRight);
    ASSERT_EQ(col(), start + 2);
    ASSERT_TRUE(undo.restore());
    EXPECT_EQ(col(), start + 1);
    ASSERT_TRUE(undo.restore());
    EXPECT_EQ(col(), start);
    EXPECT_FALSE(undo.restore());
    // The core runs on from a restored state.
    tap(kRight);
    EXPECT_EQ(col(), start + 1);
}

TEST_F(SnapshotAdapters, RewindHistoryTicksStepsBackAndCountsItsBytes) {
    UndoStack undo(10);
    RewindHistory rewind(240, 20, 298);
    bind_snapshot_histories(core_, true, undo, rewind);
    const uint32_t start = col();
    for (int i = 0; i < 20; ++i) {
        rewind.tick();
        run(1, 0);
    }
    for (int i = 0; i < 5; ++i) {
        tap(kRight);
        for (int f = 0; f < 4; ++f) rewind.tick();
    }
    ASSERT_EQ(col(), start + 5);
    ASSERT_EQ(rewind.count(), 2);
    void* probe = snapshot_capture_cb(core_);
    ASSERT_NE(probe, nullptr);
    const uint64_t one = snapshot_size_cb(core_, probe);
    snapshot_free_cb(nullptr, probe);
    EXPECT_GT(one, 1000u);
    EXPECT_EQ(rewind.bytes_held(), 2 * one);  // the demo's states all have one size
    EXPECT_NE(console_.out().find("Rewind: history armed (240 snapshots x "), std::string::npos);
    ASSERT_TRUE(rewind.step_back());
    EXPECT_EQ(col(), start + 5);  // captured at the 40th tick, after the fifth tap
    ASSERT_TRUE(rewind.step_back());
    EXPECT_EQ(col(), start);
    EXPECT_EQ(rewind.bytes_held(), 0u);
}

TEST_F(SnapshotAdapters, RewindStaysUnboundWhenDisabledAndRebindingReplacesTheCore) {
    UndoStack undo(10);
    RewindHistory rewind(240, 20, 298);
    bind_snapshot_histories(core_, false, undo, rewind);
    for (int i = 0; i < 100; ++i) rewind.tick();
    EXPECT_EQ(rewind.count(), 0);
    EXPECT_FALSE(rewind.step_back());
    EXPECT_TRUE(undo.capture());
    EXPECT_EQ(undo.callbacks.ctx, core_);

    // A second core, as after a ROM switch: the held point is freed by the clear, and new
    // captures come from the new core.
    std::vector<uint32_t> video(240 * 160);
    mCore* other = kq_mgba_create(KQ_BUILD_DIR "/demo/demo.gba", video.data(), 240);
    ASSERT_NE(other, nullptr);
    bind_snapshot_histories(other, true, undo, rewind);
    undo.clear();
    rewind.clear();
    EXPECT_EQ(undo.callbacks.ctx, other);
    EXPECT_EQ(rewind.callbacks.ctx, other);
    EXPECT_TRUE(undo.capture());
    EXPECT_TRUE(rewind.capture());
    EXPECT_TRUE(undo.restore());
    EXPECT_TRUE(rewind.step_back());
    kq_mgba_destroy(other);
}

TEST_F(SnapshotAdapters, AFullRingWritesIntoTheBuffersItFreesAndStepsBackThroughThem) {
    UndoStack undo(10);
    RewindHistory rewind(2, 1, 1000000);
    bind_snapshot_histories(core_, true, undo, rewind);
    const uint32_t start = col();
    // Each capture of a full ring comes before the free of its oldest, so the spares carry the
    // freed buffer to the next capture.
    for (int i = 0; i < 8; ++i) {
        tap(kRight);
        ASSERT_TRUE(rewind.capture());
        EXPECT_LE(snapshot_spares().count(), 1u);
    }
    ASSERT_EQ(col(), start + 8);
    VFile* probe = kq_mgba_capture_snapshot(core_);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(rewind.bytes_held(), 2 * kq_mgba_snapshot_size(probe)) << "what the ring holds, no more";
    kq_mgba_free_snapshot(probe);
    tap(kRight);
    ASSERT_TRUE(rewind.step_back());
    EXPECT_EQ(col(), start + 8);
    ASSERT_TRUE(rewind.step_back());
    EXPECT_EQ(col(), start + 7);
    EXPECT_FALSE(rewind.step_back());
    EXPECT_EQ(rewind.bytes_held(), 0u);
}

TEST(SnapshotAdaptersWithoutCore, CapturesFailAndDisableAfterThree) {
    kq::ConsoleCapture console;
    UndoStack undo(10);
    RewindHistory rewind(240, 20, 298);
    bind_snapshot_histories(nullptr, true, undo, rewind);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(undo.capture());
        EXPECT_FALSE(rewind.capture());
    }
    EXPECT_TRUE(undo.disabled());
    EXPECT_TRUE(rewind.disabled());
    EXPECT_EQ(snapshot_size_cb(nullptr, nullptr), 0u);
    EXPECT_FALSE(snapshot_restore_cb(nullptr, nullptr));
    snapshot_free_cb(nullptr, nullptr);
}

}  // namespace
