// Bounded random input for replay files and cheat codes: no crash, no sanitizer report.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <random>

#include "core/cheat_codes.h"
#include "core/replay_file.h"
#include "replay_fixture.h"
#include "test_support.h"

namespace {

TEST(RandomInput, ReplayLoadAcceptsAnyBytes) {
    kqtest::TempDir dir;
    const std::string path = dir.file("r.kqr");
    std::mt19937 rng(4242);
    for (int i = 0; i < 1500; ++i) {
        std::string bytes;
        // Every third input is raw noise of up to 199 bytes. The rest are serialized images with
        // skewed fields, so parsing gets past the first checks.
        if (i % 3 == 0) {
            bytes.resize(rng() % 200);
            for (char& c : bytes) c = static_cast<char>(rng());
        } else {
            // A plausible header with random fields, mostly small counts near the real length.
            ReplayImage img;
            img.version = rng() % 8 == 0 ? static_cast<uint32_t>(rng()) : 1;
            img.rom_id.resize(rng() % 50);
            // NUL bytes are mixed into the ROM id among a few letters.
            for (char& c : img.rom_id) c = static_cast<char>(rng() % 4 == 0 ? 0 : 'A' + rng() % 6);
            img.frames.resize(rng() % 40);
            for (uint16_t& f : img.frames) f = static_cast<uint16_t>(rng());
            const uint32_t pick = rng() % 4;
            // Counts are chosen in three ways. A quarter are fully random, a quarter have the top
            // bit set, and half are within one of the real frame count. With no frames, that last
            // choice can subtract 1 from 0u and wrap to 0xFFFFFFFF.
            img.count = pick == 0   ? static_cast<uint32_t>(rng())
                        : pick == 1 ? static_cast<uint32_t>(0x80000000u + rng() % 64)
                                    : static_cast<uint32_t>(img.frames.size() + rng() % 3) - 1;
            img.tail.assign(rng() % 3, 'x');
            // Keeps at least the first 64 bytes and cuts the frame data at a random point, so
            // declared and present frame counts often disagree.
            bytes = img.bytes().substr(0, 64 + rng() % (2 * img.frames.size() + 8));
        }
        kqtest::write_file(path, bytes);
        ReplayReader reader;
        std::string error;
        if (reader.load(path, error)) {
            // An accepted file must really hold every counted frame, at 64 header bytes plus 2
            // bytes per frame.
            ASSERT_LE(64 + 2ull * reader.frame_count(), bytes.size());
            ASSERT_LE(reader.rom_id().size(), 44u);
            uint32_t handed = 0;
            GbaKeys keys = 0;
            while (reader.next_frame(keys)) {
                // Each frame is a little-endian 16-bit value at 64 + 2 × index, and next_frame
                // must hand them out in that order.
                ASSERT_EQ(keys, static_cast<uint8_t>(bytes[64 + 2 * handed]) |
                                    static_cast<uint8_t>(bytes[65 + 2 * handed]) << 8);
                ++handed;
            }
            ASSERT_EQ(handed, reader.frame_count());
        } else {
            // A refused file must give a reason and leave the reader unloaded.
            ASSERT_FALSE(error.empty());
            ASSERT_FALSE(reader.loaded());
        }
    }
}

// One field as the C library reads it: blanks, an optional "0x", then strtoull to the end.
bool library_field(const std::string& f, uint64_t& value, bool& negative) {
    size_t i = 0;
    while (i < f.size() && f[i] == ' ') ++i;
    int base = 10;
    // Here i is at most f.size(), so the subtraction cannot wrap.
    if (f.size() - i >= 2 && f[i] == '0' && (f[i + 1] == 'x' || f[i + 1] == 'X')) {
        i += 2;
        base = 16;
    }
    // Nothing left after blanks and the prefix counts as an invalid field.
    if (i == f.size()) return false;
    const char* start = f.c_str() + i;
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(start, &end, base);
    // Out-of-range values become UINT64_MAX, so the comparisons below see one saturated value.
    if (errno == ERANGE) value = UINT64_MAX;
    // strtoull accepts a sign and negates the result, so any minus sign marks the value as one the
    // test does not compare.
    negative = f.find('-') != std::string::npos;
    // A field is valid only when strtoull consumed every remaining character.
    return end == f.c_str() + f.size();
}

TEST(RandomInput, CheatCodesMatchTheLibraryConversion) {
    std::mt19937 rng(77);
    const std::string alphabet = "0123456789abcfxX +-\t";
    auto field = [&] {
        std::string f(rng() % 12, ' ');
        for (char& c : f) c = alphabet[rng() % alphabet.size()];
        if (rng() % 3 == 0) f = "0x" + f;
        return f;
    };
    for (int i = 0; i < 20000; ++i) {
        // Width is either a random field or one of the digits 1, 2, 4 and 8. The 8 must be
        // rejected.
        const std::string a = field(), w = rng() % 2 ? field() : std::string(1, "1248"[rng() % 4]), v = field();
        const std::string text = a + ":" + w + ":" + v;
        // The preset values let a failed parse be checked for leaving the address as it was.
        Cheat cheat{1, 1, 1};
        const bool ok = parse_cheat_code(text, cheat);

        uint64_t av = 0, wv = 0, vv = 0;
        bool an = false, wn = false, vn = false;
        const bool fields_ok = library_field(a, av, an) && library_field(w, wv, wn) && library_field(v, vv, vn);
        if (wn) continue;  // a negative width wraps; compared below only without a sign
        const bool expected = fields_ok && (wv == 1 || wv == 2 || wv == 4);
        ASSERT_EQ(ok, expected) << text;
        if (!ok) {
            ASSERT_EQ(cheat.address, 1u);
            continue;
        }
        ASSERT_EQ(cheat.width, wv) << text;
        if (!an) {
            // For values above 32 bits, the expected address is 0xFFFFFFFF rather than the wrapped
            // low bits.
            ASSERT_EQ(cheat.address, av > 0xFFFFFFFFu ? 0xFFFFFFFFu : av) << text;
        }
        if (!vn) {
            ASSERT_EQ(cheat.value, vv > 0xFFFFFFFFu ? 0xFFFFFFFFu : vv) << text;
        }
    }
    // Any bytes at all: no crash, and a valid code always has a usable width.
    for (int i = 0; i < 5000; ++i) {
        std::string text(rng() % 30, '\0');
        // One character in three is a colon, so many texts split into three fields made of
        // arbitrary bytes.
        for (char& c : text) c = static_cast<char>(rng() % 3 == 0 ? ':' : rng());
        Cheat cheat;
        if (parse_cheat_code(text, cheat)) {
            ASSERT_TRUE(cheat.width == 1 || cheat.width == 2 || cheat.width == 4) << text;
        }
    }
}

}  // namespace
