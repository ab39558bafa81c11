// Kept snapshots and captures written into them, on a hand-made core whose state and save
// memory the tests choose.
#include "backend/snapshot_spares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backend/mgba_layer.h"
#include "backend/snapshot_adapters.h"
#include "fake_core.h"

namespace {

constexpr size_t kStateSize = 96;

// What the fake core saves: its state bytes all `fill`, and `save_size` bytes of save memory.
uint8_t g_fill = 0;
size_t g_save_size = 0;

void fill_state_members(kqtest::FakeCore& fake) {
    fake.core.stateSize = [](mCore*) -> size_t { return kStateSize; };
    fake.core.saveState = [](mCore*, void* state) {
        std::memset(state, g_fill, kStateSize);
        return true;
    };
    fake.core.savedataClone = [](mCore*, void** sram) -> size_t {
        if (g_save_size == 0) return 0;
        *sram = std::malloc(g_save_size);
        std::memset(*sram, g_fill ^ 0xFF, g_save_size);
        return g_save_size;
    };
}

std::vector<uint8_t> contents(VFile* file) {
    std::vector<uint8_t> bytes(kq_mgba_snapshot_size(file));
    file->seek(file, 0, SEEK_SET);
    bytes.resize(static_cast<size_t>(std::max<ssize_t>(0, file->read(file, bytes.data(), bytes.size()))));
    return bytes;
}

// Counts the closes of the snapshots handed to `counted`.
int g_closes = 0;
bool (*g_real_close)(VFile*) = nullptr;

VFile* counted(VFile* file) {
    g_real_close = file->close;
    file->close = [](VFile* f) {
        ++g_closes;
        return g_real_close(f);
    };
    return file;
}

TEST(SnapshotSpares, KeepsUpToItsLimitAndClosesTheRest) {
    struct Case {
        size_t limit;
        int kept;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{5, 3}}) {
        SCOPED_TRACE(c.limit);
        g_closes = 0;
        std::vector<VFile*> files;
        {
            SnapshotSpares spares(c.limit);
            for (int i = 0; i < 3; ++i) {
                files.push_back(counted(VFileMemChunk("abc", 3)));
                spares.keep(files.back());
            }
            spares.keep(nullptr);
            EXPECT_EQ(spares.count(), static_cast<size_t>(c.kept));
            EXPECT_EQ(g_closes, 3 - c.kept);
            if (c.kept > 0) {
                // The most recently kept comes back first, and is no longer the spares' to close.
                VFile* taken = spares.take();
                EXPECT_EQ(taken, files[static_cast<size_t>(c.kept - 1)]);
                kq_mgba_free_snapshot(taken);
            }
        }
        EXPECT_EQ(g_closes, 3) << "every snapshot closed exactly once";
    }
}

TEST(SnapshotSpares, EmptyGivesNullAndALowerLimitClosesTheSurplus) {
    g_closes = 0;
    SnapshotSpares spares(3);
    EXPECT_EQ(spares.take(), nullptr);
    for (int i = 0; i < 3; ++i) spares.keep(counted(VFileMemChunk("abc", 3)));
    spares.set_limit(1);
    EXPECT_EQ(spares.count(), 1u);
    EXPECT_EQ(g_closes, 2);
    spares.set_limit(0);
    EXPECT_EQ(spares.count(), 0u);
    EXPECT_EQ(g_closes, 3);
    EXPECT_EQ(spares.take(), nullptr);
}

// A capture written over an earlier one holds exactly what a fresh capture of the same state
// holds, whether the earlier one was larger, smaller or the same size.
TEST(SnapshotRecapture, HoldsTheSameBytesAsAFreshCapture) {
    kqtest::FakeCore fake;
    fill_state_members(fake);
    struct Case {
        size_t before_save, after_save;
    };
    for (const Case& c : {Case{4096, 0}, Case{0, 4096}, Case{512, 512}, Case{70000, 16}}) {
        SCOPED_TRACE(std::to_string(c.before_save) + " -> " + std::to_string(c.after_save));
        g_fill = 0x11;
        g_save_size = c.before_save;
        VFile* reused = kq_mgba_capture_snapshot(&fake.core);
        ASSERT_NE(reused, nullptr);
        g_fill = 0x22;
        g_save_size = c.after_save;
        VFile* fresh = kq_mgba_capture_snapshot(&fake.core);
        ASSERT_NE(fresh, nullptr);
        ASSERT_TRUE(kq_mgba_recapture_snapshot(&fake.core, reused));
        EXPECT_EQ(kq_mgba_snapshot_size(reused), kq_mgba_snapshot_size(fresh));
        EXPECT_EQ(contents(reused), contents(fresh));
        kq_mgba_free_snapshot(fresh);
        kq_mgba_free_snapshot(reused);
    }
}

TEST(SnapshotRecapture, RefusesWithoutACoreOrASnapshot) {
    kqtest::FakeCore fake;
    VFile* file = VFileMemChunk("abc", 3);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(kq_mgba_recapture_snapshot(nullptr, file));
    EXPECT_FALSE(kq_mgba_recapture_snapshot(&fake.core, file)) << "a core without the state members";
    fill_state_members(fake);
    EXPECT_FALSE(kq_mgba_recapture_snapshot(&fake.core, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(contents(file), (std::vector<uint8_t>{'a', 'b', 'c'}));
    kq_mgba_free_snapshot(file);
}

// The adapters: a freed snapshot is the next capture's buffer; a capture that fails keeps it.
TEST(SnapshotAdapterSpares, AFreedSnapshotTakesTheNextCapture) {
    kqtest::FakeCore fake;
    fill_state_members(fake);
    SnapshotSpares& spares = snapshot_spares();
    spares.set_limit(0);
    spares.set_limit(2);
    g_fill = 0x33;
    g_save_size = 0;
    void* first = snapshot_capture_cb(&fake.core);
    ASSERT_NE(first, nullptr);
    snapshot_free_cb(nullptr, first);
    EXPECT_EQ(spares.count(), 1u);

    EXPECT_EQ(snapshot_capture_cb(nullptr), nullptr);
    EXPECT_EQ(spares.count(), 1u) << "a failed capture keeps the spare";

    g_fill = 0x44;
    void* second = snapshot_capture_cb(&fake.core);
    EXPECT_EQ(second, first);
    EXPECT_EQ(spares.count(), 0u);
    const std::vector<uint8_t> bytes = contents(static_cast<VFile*>(second));
    ASSERT_EQ(bytes.size(), kStateSize);
    EXPECT_EQ(bytes.front(), 0x44);
    EXPECT_EQ(bytes.back(), 0x44);
    snapshot_free_cb(nullptr, second);
    spares.set_limit(0);
    spares.set_limit(2);
}

}  // namespace
