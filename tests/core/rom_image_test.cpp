/*
 * Tests ROM header parsing, the one-line header summary, loading ROM files from disk with their
 * refusal messages, and the supported-revision check. Images come from kqtest::make_rom with a
 * chosen title, game code, version and size, and single bytes are then patched at header offsets.
 * load_error turns a thrown runtime_error into its message so failures can be compared as strings.
 */
#include "core/rom_image.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <sys/stat.h>

#include "core/sha1.h"
#include "test_support.h"

namespace {

using kqtest::TempDir;

// Returns "<no error>" when loading succeeds, so an unexpected success fails the comparison with
// readable text.
std::string load_error(const std::string& path) {
    try {
        load_rom_image(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no error>";
}

// The title "A B" parses as "AB" and "KQ E" as "KQE": blanks and NULs are dropped. The maker "01"
// and fixed value 0x96 come from what make_rom writes.
TEST(RomHeader, DecodesFieldsDroppingNulAndBlank) {
    auto rom = kqtest::make_rom("A B", "KQ E", 7);
    rom[0xB3] = 0x11;
    rom[0xB4] = 0x22;
    const RomHeaderInfo h = parse_rom_header(rom.data(), rom.size());
    EXPECT_EQ(h.title, "AB");
    EXPECT_EQ(h.game_code, "KQE");
    EXPECT_EQ(h.maker_code, "01");
    EXPECT_EQ(h.fixed_value, 0x96);
    EXPECT_EQ(h.unit_code, 0x11);
    EXPECT_EQ(h.device_type, 0x22);
    EXPECT_EQ(h.version, 7);
    EXPECT_EQ(format_rom_header_line(h), "ROM: AB KQE01 Rev 7");
}

TEST(RomHeader, LineShowsBytesOutsidePrintableAsciiAsQuestionMarks) {
    auto rom = kqtest::make_rom("", "", 3);
    const uint8_t title[12] = {'A', 0x1B, '[', '2', 'J', 0x07, 0x7F, 0xC3, 0xA9, '\n', 'Z', 0x00};
    const uint8_t code[4] = {'K', 0x9B, 0x0D, 'E'};
    const uint8_t maker[2] = {0x08, '~'};
    std::copy(std::begin(title), std::end(title), rom.begin() + 0xA0);
    std::copy(std::begin(code), std::end(code), rom.begin() + 0xAC);
    std::copy(std::begin(maker), std::end(maker), rom.begin() + 0xB0);
    const RomHeaderInfo h = parse_rom_header(rom.data(), rom.size());
    EXPECT_EQ(h.title, std::string("A\x1B[2J\x07\x7F\xC3\xA9\nZ"));  // the fields keep their bytes
    EXPECT_EQ(format_rom_header_line(h), "ROM: A?[2J?????Z K??E?~ Rev 3");
}

// 192 bytes is the smallest size that parses; 191 and a null pointer with zero size both throw.
TEST(RomHeader, NeedsAtLeast192Bytes) {
    auto rom = kqtest::make_rom("ABC", "ABCD", 1, 192);
    EXPECT_NO_THROW(parse_rom_header(rom.data(), 192));
    try {
        parse_rom_header(rom.data(), 191);
        FAIL() << "191 bytes must not parse";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "ROM is too small to contain a GBA header");
    }
    EXPECT_THROW(parse_rom_header(nullptr, 0), std::runtime_error);
}

// Loading copies the file byte for byte; an empty file loads as empty bytes with no header check.
TEST(RomImage, LoadsExactBytes) {
    TempDir dir;
    const auto rom = kqtest::make_rom("T", "CODE", 0, 1000);
    kqtest::write_file(dir.file("r.gba"), rom);
    const RomImage image = load_rom_image(dir.file("r.gba"));
    EXPECT_EQ(image.path, dir.file("r.gba"));
    EXPECT_EQ(image.bytes, rom);

    kqtest::write_file(dir.file("empty.gba"), "");
    EXPECT_TRUE(load_rom_image(dir.file("empty.gba")).bytes.empty());
}

// A missing path, a directory and a FIFO all give "failed to open ROM:" plus the path.
TEST(RomImage, RefusesWhatIsNoRomFile) {
    TempDir dir;
    EXPECT_EQ(load_error(dir.file("missing.gba")), "failed to open ROM: " + dir.file("missing.gba"));
    EXPECT_EQ(load_error(dir.path()), "failed to open ROM: " + dir.path());
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    EXPECT_EQ(load_error(dir.file("fifo")), "failed to open ROM: " + dir.file("fifo"));

    // Sparse file just over the limit: refused without reading it.
    const std::string big = dir.file("big.gba");
    kqtest::write_file(big, "");
    // One byte over kMaxRomSize, made sparse so nothing large is written; it is refused by size.
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kMaxRomSize + 1)), 0);
    EXPECT_EQ(load_error(big), "ROM is larger than 32 MiB: " + big);
}

// A supported revision needs the matching digest and every listed header field. Each one-byte
// change is refused even with its digest recomputed, so the header is checked, not only the hash.
TEST(RomImage, SupportedRevisionNeedsEveryCheck) {
    RomImage image{"x.gba", kqtest::make_rom("TARNVALE HQS", "KQRE", 1)};
    const std::string digest = sha1_hex(image.bytes.data(), image.bytes.size());
    EXPECT_TRUE(is_supported_rom_revision(image, digest));
    EXPECT_FALSE(is_supported_rom_revision(image, ""));
    EXPECT_FALSE(is_supported_rom_revision(image, std::string(40, '0')));

    struct Change { const char* what; size_t offset; uint8_t value; };
    const Change changes[] = {{"title", 0xA0, 'X'}, {"game code", 0xAF, 'F'}, {"maker", 0xB1, '2'},
                              {"version", 0xBC, 2},  {"fixed value", 0xB2, 0x95}};
    for (const Change& c : changes) {
        RomImage other = image;
        other.bytes[c.offset] = c.value;
        EXPECT_FALSE(is_supported_rom_revision(other, sha1_hex(other.bytes.data(), other.bytes.size()))) << c.what;
    }
    // 100 bytes is too small for a header, so the check throws instead of returning false.
    RomImage tiny{"t.gba", std::vector<uint8_t>(100)};
    EXPECT_THROW(is_supported_rom_revision(tiny, digest), std::runtime_error);
}

}  // namespace
