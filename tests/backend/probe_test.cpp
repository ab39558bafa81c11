// The memory probe's lookup rules on a hand-made core, and OAM entry decoding.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/mgba_probe_backend.h"
#include "backend/oam_sprite.h"
#include "fake_core.h"

namespace {

using kqtest::FakeCore;

// Builds the one stderr line expected when a lookup fails, with oam and wram given as 0 or 1 for
// whether each block was found. For example, probe_line(0, 1) reads "(oam=0, wram=1)".
std::string probe_line(int oam, int wram) {
    return "[probe] mGBA memory blocks unavailable (oam=" + std::to_string(oam) + ", wram=" + std::to_string(wram) +
           "); pointer navigation disabled\n";
}

// Each case lists the blocks the fake core offers and what the backend should make of them. An OAM
// below 1024 bytes counts as absent, availability needs both OAM and wram, and IWRAM is optional.
TEST(MgbaProbeBackend, LookupRulesPerBlockSet) {
    struct Case {
        const char* what;
        size_t oam, wram, iwram;  // block sizes; 0 = not listed
        bool available;
        bool has_oam;
        size_t wram_size, iwram_size;
        std::string err;
    };
    // In the short-OAM case, oam() is null even though a block is listed, while wram and iwram are
    // still handed out, so each block is judged on its own.
    const std::vector<Case> cases = {
        {"all three", 1024, 4096, 512, true, true, 4096, 512, ""},
        {"oam one byte short", 1023, 4096, 512, false, false, 4096, 512, probe_line(0, 1)},
        {"no iwram is fine", 1024, 4096, 0, true, true, 4096, 0, ""},
        {"no ewram", 1024, 0, 512, false, true, 0, 512, probe_line(1, 0)},
        {"nothing", 0, 0, 0, false, false, 0, 0, probe_line(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCore fake;
        fake.fill_all();
        // The first argument is the block id; oam's id 1 is also the index into fake.memory that
        // the pointer check at the end compares against.
        if (c.oam) fake.add_block(1, "oam", c.oam);
        if (c.wram) fake.add_block(2, "wram", c.wram);
        if (c.iwram) fake.add_block(3, "iwram", c.iwram);
        kq::MgbaProbeBackend probe;
        probe.attach(&fake.core);

        // Capture spans every query, so the single expected line is caught whichever query
        // triggers the lookup.
        testing::internal::CaptureStderr();
        EXPECT_EQ(probe.available(), c.available);
        EXPECT_EQ(probe.oam() != nullptr, c.has_oam);
        // Seeded with 99, so the checks below prove that a missing block sets the size to 0 rather
        // than leaving it untouched.
        size_t wram_size = 99, iwram_size = 99;
        EXPECT_EQ(probe.wram(wram_size) != nullptr, c.wram_size != 0);
        EXPECT_EQ(probe.iwram(iwram_size) != nullptr, c.iwram_size != 0);
        EXPECT_EQ(wram_size, c.wram_size);
        EXPECT_EQ(iwram_size, c.iwram_size);
        // A further query must add nothing to stderr, which shows the lookup result is kept for
        // the attachment.
        probe.available();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << "at most one line per attachment";
        if (c.has_oam) {
            // The backend hands out the fake's own OAM buffer, not a copy of it.
            EXPECT_EQ(probe.oam(), fake.memory[1].data());
        }
    }
}

// With no core, every getter gives null or zero, the writes do nothing, and nothing is printed or
// called. Attaching a core then defers the lookup to the first query, and a repeated query neither
// looks up again nor prints again.
TEST(MgbaProbeBackend, LookupRunsOncePerAttachment) {
    FakeCore fake;
    fake.fill_all();
    fake.add_block(1, "oam", 1023);
    fake.add_block(2, "wram", 64);
    kq::MgbaProbeBackend probe;

    testing::internal::CaptureStderr();
    probe.attach(nullptr);
    EXPECT_FALSE(probe.available());
    size_t size = 7;
    EXPECT_EQ(probe.wram(size), nullptr);
    // Even on a null core, wram writes 0 into the size it was given, replacing the seeded 7.
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(probe.iwram(size), nullptr);
    EXPECT_EQ(probe.oam(), nullptr);
    EXPECT_EQ(probe.read16(0x04000000), 0u);
    probe.write8(0x02000000, 1);
    probe.write16(0x02000000, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no core: silent";
    EXPECT_TRUE(fake.calls.empty());

    probe.attach(&fake.core);
    EXPECT_TRUE(fake.calls.empty()) << "the lookup waits for the first query";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(probe.available());
    EXPECT_FALSE(probe.available());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), probe_line(0, 1));
    // The number of core calls one lookup takes, used as the expected count after reattaching.
    const size_t lookups = fake.calls.size();

    // read16 and the writes go straight to the core and never look blocks up.
    fake.calls.clear();
    // 0xABCD is whatever the fake core answers. The recorded calls show each address passed
    // through unchanged, with -1 as the second argument.
    EXPECT_EQ(probe.read16(0x04000010), 0xABCDu);
    probe.write8(0x02000004, 0x12);
    probe.write16(0x02000006, 0x3456);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"rawRead16(0x4000010,-1)", "rawWrite8(0x2000004,-1,0x12)",
                                                    "rawWrite16(0x2000006,-1,0x3456)"}));

    // A new attachment (the core after a ROM switch) looks up again and may report again.
    fake.memory[1].resize(1024);
    // Growing both the buffer and the listed size to 1024 lets OAM pass the size rule, so the next
    // attachment is available.
    fake.blocks[0].size = 1024;
    fake.calls.clear();
    // Reattaching even the same core discards the earlier result. The lookup runs again with as
    // many calls as before, and success prints nothing.
    probe.attach(&fake.core);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(probe.available());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(fake.calls.size(), lookups);
}

// Builds a 1024-byte OAM, room for 128 entries of 8 bytes, that is zero except at entry index.
// That entry's three attributes are stored little-endian at offset 8 * index.
std::array<uint8_t, 1024> oam_with(int index, uint16_t attr0, uint16_t attr1, uint16_t attr2) {
    std::array<uint8_t, 1024> oam{};
    uint8_t* e = oam.data() + 8 * index;
    const uint16_t attrs[3] = {attr0, attr1, attr2};
    for (int i = 0; i < 3; ++i) {
        e[2 * i] = static_cast<uint8_t>(attrs[i]);
        e[2 * i + 1] = static_cast<uint8_t>(attrs[i] >> 8);
    }
    e[6] = 0xFF;  // affine parameter bytes are not part of the entry
    e[7] = 0xFF;
    return oam;
}

// Expected fields are given in the order x, y, tile, palette, priority, width, height, visible.
// For example, attr2 0xB000 | 2 << 10 | 0x3FF yields tile 0x3FF from bits 0-9, priority 2 from
// bits 10-11 and palette 11 from bits 12-15.
TEST(DecodeOamEntry, FieldsTable) {
    struct Case {
        const char* what;
        int index;
        uint16_t attr0, attr1, attr2;
        OamSprite want;
    };
    // attr0 holds y in its low byte, bits 8-9 that hide the sprite only when they equal 2, and the
    // shape in bits 14-15. attr1 holds a 9-bit signed x, so 0x1FF is -1 and 0x100 is -256, plus
    // the size in bits 14-15. Shape 3 falls back to 8x8.
    const std::vector<Case> cases = {
        {"plain 8x8", 0, 0x0000 | 10, 20, 0x0000, {20, 10, 0, 0, 0, 8, 8, true}},
        {"y is 0..255 unsigned", 3, 200, 0, 0, {0, 200, 0, 0, 0, 8, 8, true}},
        {"x 0x1FF is -1", 5, 0, 0x01FF, 0, {-1, 0, 0, 0, 0, 8, 8, true}},
        {"x 0x100 is -256", 5, 0, 0x0100, 0, {-256, 0, 0, 0, 0, 8, 8, true}},
        {"tile, priority, palette", 127, 0, 0, 0xB000 | (2 << 10) | 0x3FF, {0, 0, 0x3FF, 11, 2, 8, 8, true}},
        {"disabled (bits 8-9 = 2)", 1, 0x0200, 0, 0, {0, 0, 0, 0, 0, 8, 8, false}},
        {"affine double size (bits 8-9 = 3)", 1, 0x0300, 0, 0, {0, 0, 0, 0, 0, 8, 8, true}},
        {"affine (bits 8-9 = 1)", 1, 0x0100, 0, 0, {0, 0, 0, 0, 0, 8, 8, true}},
        {"square size 1", 2, 0x0000, 0x4000, 0, {0, 0, 0, 0, 0, 16, 16, true}},
        {"square size 3", 2, 0x0000, 0xC000, 0, {0, 0, 0, 0, 0, 64, 64, true}},
        {"wide size 0", 2, 0x4000, 0x0000, 0, {0, 0, 0, 0, 0, 16, 8, true}},
        {"wide size 2", 2, 0x4000, 0x8000, 0, {0, 0, 0, 0, 0, 32, 16, true}},
        {"wide size 3", 2, 0x4000, 0xC000, 0, {0, 0, 0, 0, 0, 64, 32, true}},
        {"tall size 1", 2, 0x8000, 0x4000, 0, {0, 0, 0, 0, 0, 8, 32, true}},
        {"tall size 3", 2, 0x8000, 0xC000, 0, {0, 0, 0, 0, 0, 32, 64, true}},
        {"shape 3 size 0", 2, 0xC000, 0x0000, 0, {0, 0, 0, 0, 0, 8, 8, true}},
        {"shape 3 size 3", 2, 0xC000, 0xC000, 0, {0, 0, 0, 0, 0, 8, 8, true}},
        {"flip and mode bits play no part", 4, 0x0C00 | 0x2000 | 7, 0x3000 | 9, 1, {9, 7, 1, 0, 0, 8, 8, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto oam = oam_with(c.index, c.attr0, c.attr1, c.attr2);
        const OamSprite s = decode_oam_entry(oam.data(), c.index);
        EXPECT_EQ(s.x, c.want.x);
        EXPECT_EQ(s.y, c.want.y);
        EXPECT_EQ(s.tile, c.want.tile);
        EXPECT_EQ(s.palette, c.want.palette);
        EXPECT_EQ(s.priority, c.want.priority);
        EXPECT_EQ(s.width, c.want.width);
        EXPECT_EQ(s.height, c.want.height);
        EXPECT_EQ(s.visible, c.want.visible);
    }
}

// Index 128 is one past the last entry, -1 is before the first, and a null OAM has no entries at
// all. Each case must give the default 8x8 hidden sprite, even though entry 0 is filled.
TEST(DecodeOamEntry, OutOfRangeGivesTheEmptySprite) {
    const auto oam = oam_with(0, 0x4000 | 30, 0xC000 | 40, 0xFFFF);
    for (const OamSprite& s : {decode_oam_entry(oam.data(), 128), decode_oam_entry(oam.data(), -1),
                               decode_oam_entry(nullptr, 0)}) {
        EXPECT_EQ(s.x, 0);
        EXPECT_EQ(s.y, 0);
        EXPECT_EQ(s.tile, 0);
        EXPECT_EQ(s.width, 8);
        EXPECT_EQ(s.height, 8);
        EXPECT_FALSE(s.visible);
    }
}

}  // namespace
