// IPS records applied to ROM bytes: the format's edge cases and every error text.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ips_patch.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the characters of s byte for byte, with no terminator, so headers, markers and noise can
// be spliced into patches.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Lays out a plain data record as a 3-byte big-endian offset, a 2-byte big-endian length, then the
// data. The casts keep only the low 24 and 16 bits. For example, offset 14 with {0xAA, 0xBB} gives
// 00 00 0E 00 02 AA BB.
Bytes data_record(uint32_t offset, const Bytes& data) {
    Bytes r = {static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset),
               static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size())};
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

// Lays out a run record as the 3-byte offset, a zero length field that marks it as a run, a 2-byte
// big-endian run length and the one fill byte, eight bytes in all.
Bytes run_record(uint32_t offset, uint16_t length, uint8_t fill) {
    return {static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset), 0, 0,
            static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), fill};
}

// Prefixes the PATCH header and appends the parts as given. No EOF is added, so each case chooses
// whether the patch ends with the marker or just stops.
Bytes patch(std::initializer_list<Bytes> parts) {
    Bytes p = text("PATCH");
    for (const Bytes& part : parts) p.insert(p.end(), part.begin(), part.end());
    return p;
}

const Bytes kEof = text("EOF");

// Sixteen bytes, each holding its own index, so any byte a record touches differs from the base.
Bytes rom16() {
    Bytes r(16);
    for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(i);
    return r;
}

// Works on its by-value copy and returns it with bytes written from offset on. There is no bounds
// check, so callers keep offset plus length within the image.
Bytes with(Bytes rom, size_t offset, const Bytes& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) rom[offset + i] = bytes[i];
    return rom;
}

// These three messages are compared verbatim. The range messages are built per record, so they
// appear in full in the table.
const char* const kNoHeader = "not an IPS patch (missing PATCH header)";
const char* const kNoRecords = "patch contains no records";
const char* const kTruncated = "patch truncated mid-record";

// Each case starts from a fresh copy of rom16 and lists the expected verdict, the exact error text
// and the ROM bytes afterwards. Comparing the ROM on failures as well shows which records were
// already written when parsing stopped.
TEST(ApplyIpsPatch, EdgeCaseTable) {
    struct Case {
        const char* what;
        Bytes patch;
        bool ok;
        std::string error;  // on failure
        Bytes rom;          // the image afterwards
    };
    const Bytes base = rom16();
    // Bounds are exclusive at the ROM's size of 16. Offset 14 with length 2 ends exactly at 16 and
    // passes, but offset 15 with length 2 reaches 17 and fails. A run of length 0 at offset 16
    // passes because 16 + 0 is not past the end, while a run at 10 of length 7 reaches 17 and
    // fails. One or two stray bytes are too few for another offset or the marker, so they are
    // reported as truncated, yet the record before them stays applied. The offset 0x454F46 is the
    // one the case names call reading as EOF.
    const std::vector<Case> cases = {
        {"empty file", {}, false, kNoHeader, base},
        {"four bytes", text("PATC"), false, kNoHeader, base},
        {"IPS32 header", text(std::string("IPS32\x00\x00\x01\x00\x01\x05", 11)), false, kNoHeader, base},
        {"lower-case header", text("patchEOF"), false, kNoHeader, base},
        {"header only", patch({}), false, kNoRecords, base},
        {"header and EOF", patch({kEof}), false, kNoRecords, base},
        {"record offset reading EOF first", patch({data_record(0x454F46, {1})}), false, kNoRecords, base},
        {"data record ending at the last byte", patch({data_record(14, {0xAA, 0xBB}), kEof}), true, "",
         with(base, 14, {0xAA, 0xBB})},
        {"data record one byte further", patch({data_record(15, {0xAA, 0xBB}), kEof}), false,
         "record at 0x00000F length 2 runs past the end of the ROM (wrong ROM revision?)", base},
        {"largest range message", patch({data_record(0xFFFFFF, Bytes(65535, 1))}), false,
         "record at 0xFFFFFF length 65535 runs past the end of the ROM (wrong ROM revision?)", base},
        {"run record", patch({run_record(2, 3, 0xEE), kEof}), true, "", with(base, 2, {0xEE, 0xEE, 0xEE})},
        {"run of length 0 counts as a record", patch({run_record(3, 0, 0xEE), kEof}), true, "", base},
        {"run of length 0 at the ROM's end", patch({run_record(16, 0, 0xEE)}), true, "", base},
        {"run ending at the last byte", patch({run_record(12, 4, 0x77)}), true, "",
         with(base, 12, {0x77, 0x77, 0x77, 0x77})},
        {"run past the end", patch({run_record(10, 7, 0x77), kEof}), false,
         "RLE record at 0x00000A runs past the end of the ROM (wrong ROM revision?)", base},
        {"last record ends the file without EOF", patch({data_record(0, {9})}), true, "", with(base, 0, {9})},
        {"one stray byte after the last record", patch({data_record(0, {9}), {0x00}}), false, kTruncated,
         with(base, 0, {9})},
        {"two stray bytes after the last record", patch({data_record(0, {9}), {0x45, 0x4F}}), false, kTruncated,
         with(base, 0, {9})},
        {"bytes after EOF are ignored", patch({data_record(1, {8}), kEof, text("garbage")}), true, "",
         with(base, 1, {8})},
        {"record offset reading EOF ends the patch", patch({data_record(1, {8}), data_record(0x454F46, {1})}), true,
         "", with(base, 1, {8})},
        {"data cut short", patch({Bytes{0, 0, 1, 0, 4, 0xAA, 0xBB}}), false, kTruncated, base},
        {"record header cut short", patch({Bytes{0, 0, 1, 0}}), false, kTruncated, base},
        {"run record cut short", patch({Bytes{0, 0, 1, 0, 0, 0, 2}}), false, kTruncated, base},
        {"later records overwrite earlier ones", patch({data_record(4, {1, 2, 3}), data_record(5, {9}), kEof}), true,
         "", with(base, 4, {1, 9, 3})},
        {"records before a failure stay applied", patch({data_record(0, {0x55}), data_record(16, {1}), kEof}), false,
         "record at 0x000010 length 1 runs past the end of the ROM (wrong ROM revision?)", with(base, 0, {0x55})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes rom = base;
        // The sentinel shows that a successful apply leaves the error string untouched rather than
        // clearing it.
        std::string error = "untouched";
        EXPECT_EQ(apply_ips_patch(rom, c.patch, error), c.ok);
        EXPECT_EQ(error, c.ok ? std::string("untouched") : c.error);
        EXPECT_EQ(rom, c.rom);
        // The check that comes before staging a patch gives the same verdict.
        std::string check_error = "untouched";
        // The check gets only the ROM size and must reach the same verdict and text as apply for
        // every case. This includes cases where apply has already written earlier records before
        // failing.
        EXPECT_EQ(check_ips_patch(base.size(), c.patch, check_error), c.ok);
        EXPECT_EQ(check_error, c.ok ? std::string("untouched") : c.error);
    }
}

// On a zero-size ROM, offset 0 with length 0 is in range, but a one-byte record at offset 0 is
// not. Neither call may change the size.
TEST(ApplyIpsPatch, EmptyRomTakesOnlyEmptyRuns) {
    Bytes rom;
    std::string error;
    EXPECT_TRUE(apply_ips_patch(rom, patch({run_record(0, 0, 1)}), error));
    EXPECT_FALSE(apply_ips_patch(rom, patch({data_record(0, {1})}), error));
    EXPECT_TRUE(rom.empty());
}

// Bounded random patches: whatever the bytes, the ROM keeps its size and failures carry a known text.
TEST(ApplyIpsPatch, RandomPatches) {
    // A fixed seed makes every run produce the same 5000 patches, so any failure can be
    // reproduced.
    std::mt19937 rng(4242);
    // Range messages carry the record's numbers, so they are matched by prefix only.
    const std::string texts[] = {kNoHeader, kNoRecords, kTruncated, "record at 0x", "RLE record at 0x"};
    for (int i = 0; i < 5000; ++i) {
        // ROMs are 0 to 79 bytes long and most offsets are 0 to 95, so records land both inside
        // the image and past its end. One offset in three is an arbitrary 24-bit value.
        Bytes rom(rng() % 80);
        for (uint8_t& b : rom) b = static_cast<uint8_t>(rng());
        // One patch in eight has no header, which must fail with kNoHeader.
        Bytes p = (rng() % 8 == 0) ? Bytes{} : text("PATCH");
        const int records = static_cast<int>(rng() % 5);
        for (int r = 0; r < records; ++r) {
            const uint32_t offset = rng() % 3 == 0 ? rng() & 0xFFFFFF : rng() % 96;
            if (rng() % 2) {
                Bytes data(rng() % 24);
                for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
                const Bytes rec = data_record(offset, data);
                p.insert(p.end(), rec.begin(), rec.end());
            } else {
                // One run in three takes a full random 16-bit length. The others take 0 to 39.
                const Bytes rec = run_record(offset, static_cast<uint16_t>(rng() % 3 == 0 ? rng() : rng() % 40),
                                             static_cast<uint8_t>(rng()));
                p.insert(p.end(), rec.begin(), rec.end());
            }
        }
        // Then cut, extend with noise, or end with EOF.
        switch (rng() % 4) {
        case 0:
            // Cuts to any length from 0 to the whole patch, often inside a header or a record.
            p.resize(rng() % (p.size() + 1));
            break;
        case 1:
            for (int n = static_cast<int>(rng() % 12); n > 0; --n) p.push_back(static_cast<uint8_t>(rng()));
            break;
        case 2:
            p.insert(p.end(), kEof.begin(), kEof.end());
            break;
        default:
            break;
        }
        const size_t size = rom.size();
        std::string error;
        const bool ok = apply_ips_patch(rom, p, error);
        // Whatever the outcome, apply writes in place and never resizes the image.
        ASSERT_EQ(rom.size(), size);
        if (!ok) {
            bool known = false;
            // rfind with position 0 can only match at the start, so this tests that error begins
            // with t.
            for (const std::string& t : texts) known = known || error.rfind(t, 0) == 0;
            ASSERT_TRUE(known) << error;
        }
    }
}

}  // namespace
