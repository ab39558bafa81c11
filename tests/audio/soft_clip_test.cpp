/*
 * Tests the soft-clip lookup table, which is indexed by a sample's 16-bit pattern. It also tests
 * apply_soft_clip, which maps interleaved stereo frames in place, and read_game_audio_level, which
 * takes a level from one IWRAM byte through a probe backend. FakeProbe serves only IWRAM; every
 * other accessor returns nothing.
 */
#include "shell/soft_clip.h"

#include <gtest/gtest.h>

#include <vector>

#include "backend/probe_backend.h"

namespace {

// The cast to uint16_t maps negative samples into the upper half of the table; for example, −1
// becomes index 65,535.
int16_t entry(int sample) { return soft_clip_table[static_cast<uint16_t>(sample)]; }

// Pinned values of the curve. The ends are not mirror images: 32,767 gives 26,794, while −32,768
// gives −26,795.
TEST(SoftClip, TableMatchesTheCurveAtKnownPoints) {
    const struct {
        int sample;
        int expected;
    } cases[] = {
        {0, 0},         {1, 1},           {10, 11},         {100, 114},          {1000, 1149},     {8192, 9169},
        {16384, 17006}, {24576, 22856},   {32767, 26794},   {-1, -1},            {-16384, -17006}, {-32768, -26795},
    };
    for (const auto& c : cases) EXPECT_EQ(entry(c.sample), c.expected) << c.sample;
}

TEST(SoftClip, TableIsOddNonDecreasingAndBounded) {
    // Oddness is checked only for 1..32,767, because −32,768 has no positive counterpart.
    for (int s = 1; s <= 32767; ++s) ASSERT_EQ(entry(-s), -entry(s)) << s;
    // Starting at −32,767 lets s − 1 reach −32,768, so every adjacent pair of the table is
    // compared.
    for (int s = -32767; s <= 32767; ++s) ASSERT_LE(entry(s - 1), entry(s)) << s;
    for (int s = -32768; s <= 32767; ++s) {
        ASSERT_LE(entry(s), 26794) << s;
        ASSERT_GE(entry(s), -26795) << s;
    }
}

TEST(SoftClip, ApplyMapsBothChannelsInPlace) {
    // The second field is the game_audio_level that read_game_audio_level fills in;
    // apply_soft_clip is given −1 here.
    SoftClipState on{true, -1};
    std::vector<int16_t> buf = {16384, -32768, 32767, 0, 100, -1};
    // A count of 3 frames means 6 samples, each mapped on its own through the table.
    apply_soft_clip(on, buf.data(), 3);
    EXPECT_EQ(buf, (std::vector<int16_t>{17006, -26795, 26794, 0, 114, -1}));

    // Only the given frames change.
    std::vector<int16_t> part = {1000, 1000, 1000, 1000};
    apply_soft_clip(on, part.data(), 1);
    EXPECT_EQ(part, (std::vector<int16_t>{1149, 1149, 1000, 1000}));
}

TEST(SoftClip, DisabledOrEmptyLeavesSamplesAlone) {
    const std::vector<int16_t> original = {16384, -32768};
    auto buf = original;
    apply_soft_clip(SoftClipState{false, -1}, buf.data(), 1);
    EXPECT_EQ(buf, original);
    apply_soft_clip(SoftClipState{true, -1}, buf.data(), 0);
    EXPECT_EQ(buf, original);
    // A null buffer with a nonzero count must return without dereferencing.
    apply_soft_clip(SoftClipState{true, -1}, nullptr, 4);  // must not touch memory
}

class FakeProbe : public kq::ProbeBackend {
public:
    bool is_available = true;
    bool has_iwram = true;
    std::vector<uint8_t> iwram_bytes;

    bool available() override { return is_available; }
    const uint8_t* oam() override { return nullptr; }
    const uint8_t* wram(size_t& size) override {
        size = 0;
        return nullptr;
    }
    const uint8_t* iwram(size_t& size) override {
        size = has_iwram ? iwram_bytes.size() : 0;
        return has_iwram ? iwram_bytes.data() : nullptr;
    }
    uint32_t read16(uint32_t) override { return 0; }
    void write8(uint32_t, uint8_t) override {}
    void write16(uint32_t, uint16_t) override {}
};

// The cases show the level is read only when the probe is available and the IWRAM block is at
// least 0x3800 bytes; otherwise the earlier value stays, including −1.
TEST(GameAudioLevel, ReadsFiveBitsOrKeepsThePreviousValue) {
    const struct {
        const char* name;
        bool available;
        bool has_iwram;
        size_t size;
        int32_t before;
        int32_t after;
    } cases[] = {
        {"full IWRAM", true, true, 0x8000, -1, 7},
        {"smallest IWRAM that holds the byte", true, true, 0x3800, -1, 7},
        {"IWRAM one byte short", true, true, 0x37FF, -1, -1},
        {"no IWRAM block", true, false, 0, -1, -1},
        {"probe unavailable", false, true, 0x8000, 12, 12},
        {"earlier value kept when short", true, true, 0x100, 5, 5},
    };
    for (const auto& c : cases) {
        FakeProbe probe;
        probe.is_available = c.available;
        probe.has_iwram = c.has_iwram;
        probe.iwram_bytes.assign(c.size, 0xFF);
        // All other bytes are 0xFF, whose low five bits would give 31. So a result of 7, the low
        // five bits of 0xE7, shows the level came from offset 0x3700.
        if (c.size > 0x3700) probe.iwram_bytes[0x3700] = 0xE7;
        SoftClipState state{true, c.before};
        read_game_audio_level(state, probe);
        EXPECT_EQ(state.game_audio_level, c.after) << c.name;
    }
}

}  // namespace
