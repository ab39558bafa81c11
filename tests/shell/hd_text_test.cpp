/*
 * Tests the HD text layer with hand-built inputs. hd_tile_signature turns an 8x8 tile of 32-bit
 * pixels into eight mask bytes, one per row with bit c set for an ink pixel in column c, and
 * hashes them with FNV-1a from kPackBasis; fnv rebuilds the expected hash from a hand-written
 * mask. compose_hd_text looks up each whole source tile's signature in a loaded HdTextPack and
 * paints the matching 16x16 glyph into a destination twice the size, in the tile's ink colour.
 * HdTextPack::load reads signature,file entries from a [Pack] section and 16x16 24-bit BMP glyphs,
 * and the last test feeds it seeded random damage.
 */
#include "shell/hd_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/console.h"
#include "test_support.h"

namespace {

using Tile = std::array<uint32_t, 64>;
using Mask8 = std::array<uint8_t, 8>;

// FNV-1a over eight mask bytes from a given basis.
uint64_t fnv(const Mask8& bytes, uint64_t basis) {
    // Each byte is XORed in before the multiply by the 64-bit FNV prime, which is the 1a order;
    // all arithmetic wraps modulo 2^64.
    uint64_t h = basis;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
    return h;
}
// Signatures are hashed from this basis and not from the usual one, so a key written into a pack
// must come from hd_tile_signature itself, as LoadedPackDrawsTheGlyph does.
constexpr uint64_t kPackBasis = 0x14650FB0739D0383ull;

// A tile of `ground` with `ink` where `shape` (one string per row, '#' = ink) says.
Tile tile_of(const std::array<const char*, 8>& shape, uint32_t ground, uint32_t ink) {
    // Pixel (r, c) sits at index r*8+c, the same row-major order Image::put uses.
    Tile t{};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) t[size_t(r * 8 + c)] = shape[size_t(r)][c] == '#' ? ink : ground;
    return t;
}

const std::array<const char*, 8> kLetterA = {"...##...", "..#..#..", ".#....#.", ".#....#.",
                                             ".######.", ".#....#.", ".#....#.", "........"};
// Bit c of byte r is set for ink in column c, so row 0 with ink in columns 3 and 4 gives 0x18. The
// letter is mirror-symmetric, so it cannot show the bit order; the corner case, where column 0
// alone gives 1, does.
const Mask8 kLetterAMask = {0x18, 0x24, 0x42, 0x42, 0x7E, 0x42, 0x42, 0x00};

// The ground is the most common colour, the first one met on a tie, and a pixel is ink when any
// RGB channel differs from the ground by 49 or more; 48 in every channel is not enough, and the
// top byte is never compared.
TEST(HdTileSignature, Cases) {
    Tile corner;
    corner.fill(0xFF102030);
    corner[0] = 0xFFF0F0F0;
    Tile halves{};
    for (int i = 0; i < 64; ++i) halves[size_t(i)] = i < 32 ? 0xFF000000 : 0xFFFFFFFF;
    Tile halves_swapped{};
    for (int i = 0; i < 64; ++i) halves_swapped[size_t(i)] = i < 32 ? 0xFFFFFFFF : 0xFF000000;
    Tile alpha_only;  // same colour bytes, different top byte: distinct colours, no distance
    alpha_only.fill(0x00404040);
    for (int i = 0; i < 20; ++i) alpha_only[size_t(i)] = 0xFF404040;

    struct Case {
        const char* name;
        Tile tile;
        Mask8 mask;
    };
    // In the halves cases rows 0 to 3 hold the first colour, which wins the 32 to 32 tie and
    // becomes the ground, so rows 4 to 7 are ink (0xFF) whichever of the two colours is black.
    const Case cases[] = {
        {"single colour", tile_of(kLetterA, 0xFF336699, 0xFF336699), {}},
        {"top-left pixel apart", corner, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"48 in every channel is not ink", tile_of(kLetterA, 0xFF808080, 0xFFB0B0B0), {}},
        {"49 in one channel is ink", tile_of(kLetterA, 0xFF808080, 0xFFB1B0B0), kLetterAMask},
        {"49 below in blue is ink", tile_of(kLetterA, 0xFF808080, 0xFF50504F), kLetterAMask},
        {"letter, white on blue", tile_of(kLetterA, 0xFF0000A0, 0xFFFFFFFF), kLetterAMask},
        {"letter, black on yellow", tile_of(kLetterA, 0xFFFFFF00, 0xFF000000), kLetterAMask},
        {"equal counts: the first colour is the ground", halves, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"equal counts, swapped", halves_swapped, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"top byte does not count", alpha_only, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hd_tile_signature(c.tile.data()), fnv(c.mask, kPackBasis)) << c.name;
    }
}

TEST(HdTileSignature, PackBasisAndKnownValue) {
    Tile plain;
    plain.fill(0xFF000000);
    // An all-black tile has an all-zero mask, so this is the signature of every single-colour
    // tile; the compose tests below key their glyphs by it. The next check is the same number in
    // hexadecimal.
    EXPECT_EQ(hd_tile_signature(plain.data()), 5187598658539770339ull);
    EXPECT_EQ(hd_tile_signature(plain.data()), 0x47FE0D7EAF8E51E3ull);
    EXPECT_EQ(kPackBasis, 1469598103934665603ull);
    // The usual FNV-1a offset basis gives other values: packs would never match with it.
    EXPECT_NE(hd_tile_signature(plain.data()), fnv({}, 0xCBF29CE484222325ull));
    EXPECT_NE(hd_tile_signature(tile_of(kLetterA, 0xFF000000, 0xFFFFFFFF).data()),
              fnv(kLetterAMask, 0xCBF29CE484222325ull));
}

// ---- compose ----

struct Image {
    int w, h;
    std::vector<uint32_t> px;
    // Pixels are row-major with stride w; at() does no bounds check, so callers keep x < w and y <
    // h.
    Image(int w_, int h_, uint32_t fill) : w(w_), h(h_), px(size_t(w_) * size_t(h_), fill) {}
    uint32_t& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
    // Copies an 8x8 tile with its top-left corner at pixel (tx, ty).
    void put(int tx, int ty, const Tile& t) {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) at(tx + c, ty + r) = t[size_t(r * 8 + c)];
    }
};

// A 16x16 mask indexed r*16+c, 0xFF where ink(r, c) holds; captureless lambdas convert to the
// function pointer.
HdGlyphMask glyph_with(bool (*ink)(int r, int c)) {
    HdGlyphMask m{};
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) m[size_t(r * 16 + c)] = ink(r, c) ? 0xFF : 0;
    return m;
}

// Marks the pack loaded without reading a file, so tests can put glyphs straight into pack.glyphs.
HdTextPack loaded_pack() {
    HdTextPack pack;
    pack.loaded = true;
    return pack;
}

// The left source tile is plain ground, whose single-colour signature is not in the pack; the
// right one holds the letter and is keyed in. Only doubled pixels (16+k, k) on the diagonal take
// the ink, with its top byte set to 0xFF. All other pixels keep 0x11111111, so zero glyph bytes
// leave the destination alone, and the return value counts the one painted tile.
TEST(ComposeHdText, PaintsGlyphInTheTileInkOverTheDoubledImage) {
    const Tile letter = tile_of(kLetterA, 0xFF2040A0, 0x00F0E0D0);  // ink's top byte comes out as 0xFF
    Image frame(16, 8, 0xFF2040A0);
    frame.put(8, 0, letter);
    HdTextPack pack = loaded_pack();
    const HdGlyphMask diagonal = glyph_with([](int r, int c) { return r == c; });
    pack.glyphs[hd_tile_signature(letter.data())] = diagonal;

    Image doubled(32, 16, 0x11111111);
    EXPECT_EQ(compose_hd_text(frame.px.data(), 16, 8, doubled.px.data(), 32, 16, pack), 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t want = (x >= 16 && x - 16 == y) ? 0xFFF0E0D0 : 0x11111111;
            ASSERT_EQ(doubled.at(x, y), want) << x << "," << y;
        }
}

// A single-colour tile has no ink pixel, so it is painted in black; only glyph row 3 is set,
// across all 16 columns, and row 4 keeps its fill.
TEST(ComposeHdText, SingleColourTileIsPaintedBlack) {
    Image frame(8, 8, 0xFF808080);
    HdTextPack pack = loaded_pack();
    pack.glyphs[5187598658539770339ull] = glyph_with([](int r, int) { return r == 3; });
    Image doubled(16, 16, 0);
    EXPECT_EQ(compose_hd_text(frame.px.data(), 8, 8, doubled.px.data(), 16, 16, pack), 1);
    EXPECT_EQ(doubled.at(0, 3), 0xFF000000u);
    EXPECT_EQ(doubled.at(15, 3), 0xFF000000u);
    EXPECT_EQ(doubled.at(0, 4), 0u);
}

TEST(ComposeHdText, InkIsChosenFromTheFirstSixteenColoursOnly) {
    // Pixels 0..15 bring sixteen distinct colours, all counted once; the first is the ground
    // for the ink. The far colour that fills the rest of the tile is never looked at.
    Tile t;
    // Pixel i for i below 16 gets red i*8 (0, 8, ..., 120), so pixel 0 is black and all sixteen
    // colours differ. Pixel 9 then becomes green 200, the farthest of them from black; the magenta
    // filling pixels 16 to 63 would be farther still.
    t.fill(0xFFFF00FF);
    for (int i = 0; i < 16; ++i) t[size_t(i)] = 0xFF000000u | uint32_t(i * 8) << 16;
    t[9] = 0xFF00C800;  // the farthest of the sixteen from pixel 0 (black)
    Image frame(8, 8, 0);
    frame.put(0, 0, t);
    HdTextPack pack = loaded_pack();
    // An all-ink glyph paints every doubled pixel in the chosen ink, so any one pixel shows which
    // colour it is.
    pack.glyphs[hd_tile_signature(t.data())] = glyph_with([](int, int) { return true; });
    Image doubled(16, 16, 0);
    ASSERT_EQ(compose_hd_text(frame.px.data(), 8, 8, doubled.px.data(), 16, 16, pack), 1);
    EXPECT_EQ(doubled.at(5, 5), 0xFF00C800u);
}

// The source is one colour, so every whole tile has the single-colour signature and is painted
// black over its full doubled square, clipped to the destination.
TEST(ComposeHdText, WholeTilesOnlyAndNothingOutsideTheDestination) {
    HdTextPack pack = loaded_pack();
    pack.glyphs[5187598658539770339ull] = glyph_with([](int, int) { return true; });
    struct Case {
        int w, h;          // source
        int dw, dh;        // destination
        int32_t painted;
    };
    // Counts are whole source tiles: 240x160 gives 30 x 20 = 600 and 250x160 gives 31 x 20 = 620.
    // A tile still counts when its doubled square is only partly inside the destination (16x16
    // into 32x3 gives 4), but a destination of zero width or height paints nothing.
    const Case cases[] = {
        {240, 160, 480, 320, 600},
        {250, 160, 500, 320, 620},  // the last two columns belong to no tile
        {8, 8, 16, 10, 1},          // destination shorter than the doubled tile
        {8, 8, 12, 16, 1},          // destination narrower than the doubled tile
        {16, 16, 32, 3, 4},         // only three rows to paint into
        {7, 160, 14, 320, 0},
        {240, 7, 480, 14, 0},
        {8, 8, 16, 0, 0},
        {8, 8, 0, 16, 0},
    };
    for (const Case& c : cases) {
        Image frame(c.w, c.h, 0xFF445566);
        // Exactly the destination's size: any write outside it is caught by the sanitizer too.
        std::vector<uint32_t> dst(size_t(std::max(c.dw, 0)) * size_t(std::max(c.dh, 0)) + 1, 0x12345678);
        const uint32_t sentinel = 0x12345678;
        EXPECT_EQ(compose_hd_text(frame.px.data(), c.w, c.h, dst.data(), c.dw, c.dh, pack), c.painted)
            << c.w << "x" << c.h << " -> " << c.dw << "x" << c.dh;
        // The extra element after dw*dh must still hold the sentinel, which shows that nothing was
        // written past the last row.
        EXPECT_EQ(dst.back(), sentinel);
        // The painted area in destination pixels: 250 wide gives 250/8*16 = 496, so columns 496 to
        // 499 keep the sentinel.
        const int tiles_w = c.w / 8 * 16, tiles_h = c.h / 8 * 16;
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) {
                const bool painted = c.painted > 0 && x < tiles_w && y < tiles_h;
                ASSERT_EQ(dst[size_t(y) * size_t(c.dw) + size_t(x)], painted ? 0xFF000000u : sentinel)
                    << c.w << "x" << c.h << " at " << x << "," << y;
            }
    }
}

// Each refusal must return 0 and leave all 256 destination pixels at 7, although the key matches
// the single-colour frame.
TEST(ComposeHdText, NothingWithoutALoadedPackOrPixels) {
    Image frame(8, 8, 0xFF000000);
    std::vector<uint32_t> dst(256, 7);
    HdTextPack pack;  // not loaded
    pack.glyphs[5187598658539770339ull] = glyph_with([](int, int) { return true; });
    EXPECT_EQ(compose_hd_text(frame.px.data(), 8, 8, dst.data(), 16, 16, pack), 0);
    pack.loaded = true;
    EXPECT_EQ(compose_hd_text(nullptr, 8, 8, dst.data(), 16, 16, pack), 0);
    EXPECT_EQ(compose_hd_text(frame.px.data(), 8, 8, nullptr, 16, 16, pack), 0);
    EXPECT_EQ(std::count(dst.begin(), dst.end(), 7u), 256);
}

// ---- pack loading ----

// A glyph file: 16x16 24-bit, `dark(r, c)` with r from the top gives a black pixel, else white.
std::string bmp(bool (*dark)(int r, int c), uint16_t width = 16, uint16_t height = 16, uint16_t bpp = 24) {
    // Writes a 54-byte header with the pixel data offset 54 at byte 10, info header size 40 at 14,
    // width at 18, height at 22, one plane at 26 and the bit depth at 28, each as a little-endian
    // 16-bit value; the rest stays zero.
    std::string b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    auto put16 = [&](size_t at, uint16_t v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char(v >> 8);
    };
    put16(10, 54);
    put16(14, 40);
    put16(18, width);
    put16(22, height);
    put16(26, 1);
    put16(28, bpp);
    // The pixels are always 16 rows of 16 three-byte triples, whatever the header claims. File row
    // 0 holds glyph row 15, and each 48-byte row is already a multiple of four, so a full file is
    // 54 + 768 = 822 bytes.
    for (int file_row = 0; file_row < 16; ++file_row)
        for (int c = 0; c < 16; ++c) {
            const char v = dark(15 - file_row, c) ? 0 : char(0xFF);
            b += std::string(3, v);
        }
    return b;
}

bool top_row(int r, int) { return r == 0; }
bool left_column(int, int c) { return c == 0; }

// Each test gets a temporary folder with tiles/ already made; made_ is declared after dir, so dir
// exists when it runs. glyph() also creates any subfolder in the name, such as sub/.
class PackDir : public ::testing::Test {
protected:
    std::string pack_path() const { return dir.file("tiles/tiles.ini"); }
    void write_pack(const std::string& ini) { kqtest::write_file(pack_path(), "[Pack]\n" + ini); }
    void glyph(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(dir.file("tiles/" + name)).parent_path());
        kqtest::write_file(dir.file("tiles/" + name), bytes);
    }
    kqtest::TempDir dir;
    const bool made_ = std::filesystem::create_directories(dir.file("tiles"));
};

TEST_F(PackDir, GlyphFileRowsAndInkThreshold) {
    // Grey 127 has luminance 12700 (ink), grey 128 exactly 12800 (not ink).
    std::string b = bmp([](int, int) { return false; });
    // Even columns of the glyph's top row get grey 127 and odd ones grey 128, so that mask row
    // alternates 0xFF and 0.
    for (int c = 0; c < 16; ++c) {
        const char grey = c % 2 == 0 ? char(127) : char(128);
        const size_t at = 54 + size_t(15 * 16 + c) * 3;  // last row of the file = top row
        b[at] = b[at + 1] = b[at + 2] = grey;
    }
    // Mixed channels: red 255 with green 60 is 11190 (ink); cyan is 17850 (not ink).
    const size_t second_row = 54 + size_t(14 * 16) * 3;
    // Bytes go blue, green, red. The luminances quoted above fit weights 30, 59 and 11 with ink
    // below 12800: 255*30 + 60*59 = 11190.
    b[second_row + 0] = 0, b[second_row + 1] = 60, b[second_row + 2] = char(255);
    b[second_row + 3] = char(255), b[second_row + 4] = char(255), b[second_row + 5] = 0;
    glyph("g.bmp", b + std::string(100, 'x'));  // bytes after the pixels are ignored
    write_pack("entry1 = 42,g.bmp\n");

    HdTextPack pack;
    kq::ConsoleCapture console;
    ASSERT_TRUE(pack.load(pack_path()));
    EXPECT_EQ(console.out(), "HD text pack: 1 tile(s) loaded\n");
    EXPECT_EQ(console.err(), "");
    const HdGlyphMask* m = pack.find(42);
    ASSERT_NE(m, nullptr);
    // Row 1 has ink only in column 0 (the red-green pixel) and not in column 1 (cyan); rows 2 to
    // 15 are white, so all 224 of their entries are 0.
    for (int c = 0; c < 16; ++c) EXPECT_EQ((*m)[size_t(c)], c % 2 == 0 ? 0xFF : 0) << c;
    EXPECT_EQ((*m)[16], 0xFF);
    EXPECT_EQ((*m)[17], 0);
    EXPECT_EQ(std::count(m->begin() + 32, m->end(), 0), 224);
    EXPECT_EQ(pack.find(43), nullptr);
}

TEST_F(PackDir, EntriesAndBrokenFiles) {
    glyph("top.bmp", bmp(top_row));
    glyph("left.bmp", bmp(left_column));
    // A full file is 822 bytes, so this one is a single byte short; wide, topdown and deep differ
    // from a good file only in width, height or depth.
    glyph("short.bmp", bmp(top_row).substr(0, 821));
    glyph("header_only.bmp", bmp(top_row).substr(0, 54));
    glyph("wide.bmp", bmp(top_row, 17));
    glyph("topdown.bmp", bmp(top_row, 16, uint16_t(-16)));
    glyph("deep.bmp", bmp(top_row, 16, 16, 32));
    glyph("sub/inner.bmp", bmp(left_column));
    kqtest::write_file(dir.file("outside.bmp"), bmp(top_row));  // readable, but outside the pack
    // A named pipe inside the pack folder; opening it for reading would block with no writer, so
    // the load must refuse it.
    ASSERT_EQ(::mkfifo(dir.file("tiles/pipe.bmp").c_str(), 0600), 0);

    // Seven entries load: entry1, entry5, entry17, entry18, entry20, entry30 and entry512. Entries
    // 2, 3, 4 and 19 fail to parse and entry0 and entry513 are skipped, all without a message.
    // Each file that fails gets one stderr line, in entry-number order. Absolute paths and paths
    // with .. are refused, even sub/../top.bmp, which would end inside the folder.
    write_pack(
        "entry1 = 1,top.bmp\n"
        "entry2 = 2 ,top.bmp\n"          // blank before the comma: silent
        "entry3 = 0x10,top.bmp\n"        // hexadecimal: silent
        "entry4 = 4 top.bmp\n"           // no comma: silent
        "entry5 = ,left.bmp\n"           // empty signature reads as 0
        "entry6 = 6,missing.bmp\n"
        "entry7 = 7,short.bmp\n"
        "entry8 = 8,header_only.bmp\n"
        "entry9 = 9,wide.bmp\n"
        "entry10 = 10,topdown.bmp\n"
        "entry11 = 11,deep.bmp\n"
        "entry12 = 12,../outside.bmp\n"
        "entry13 = 13," + dir.file("outside.bmp") + "\n" +
        "entry14 = 14,sub/../top.bmp\n"
        "entry15 = 15,pipe.bmp\n"
        "entry16 = 16,sub\n"             // a folder
        "entry17 = 17,sub/inner.bmp\n"
        "entry18 = 18446744073709551615,top.bmp\n"
        "entry19 = 18446744073709551616,top.bmp\n"  // does not fit: silent
        "entry20 = -1,left.bmp\n"        // a sign is allowed: wraps like the library conversion
        "entry30 = 1,left.bmp\n"         // same signature, later entry wins
        "entry512 = 512,top.bmp\n"
        "entry513 = 513,top.bmp\n"
        "entry0 = 100,top.bmp\n");

    HdTextPack pack;
    kq::ConsoleCapture console;
    ASSERT_TRUE(pack.load(pack_path()));
    EXPECT_TRUE(pack.loaded);
    // The count is of entries read, 7, while the map holds 5 keys, because entry30 and entry20
    // reuse the keys of entry1 and entry18.
    EXPECT_EQ(console.out(), "HD text pack: 7 tile(s) loaded\n");
    EXPECT_EQ(console.err(),
              "HD text: skipping unreadable tile missing.bmp\n"
              "HD text: skipping unreadable tile short.bmp\n"
              "HD text: skipping unreadable tile header_only.bmp\n"
              "HD text: skipping unreadable tile wide.bmp\n"
              "HD text: skipping unreadable tile topdown.bmp\n"
              "HD text: skipping unreadable tile deep.bmp\n"
              "HD text: skipping unreadable tile ../outside.bmp\n"
              "HD text: skipping unreadable tile " + dir.file("outside.bmp") + "\n" +
              "HD text: skipping unreadable tile sub/../top.bmp\n"
              "HD text: skipping unreadable tile pipe.bmp\n"
              "HD text: skipping unreadable tile sub\n");

    const HdGlyphMask top = [] {
        HdGlyphMask m{};
        for (int c = 0; c < 16; ++c) m[size_t(c)] = 0xFF;
        return m;
    }();
    const HdGlyphMask left = [] {
        HdGlyphMask m{};
        for (int r = 0; r < 16; ++r) m[size_t(r * 16)] = 0xFF;
        return m;
    }();
    EXPECT_EQ(pack.glyphs.size(), 5u);
    ASSERT_NE(pack.find(1), nullptr);
    EXPECT_EQ(*pack.find(1), left);  // entry30 replaced entry1
    ASSERT_NE(pack.find(0), nullptr);
    EXPECT_EQ(*pack.find(0), left);
    ASSERT_NE(pack.find(17), nullptr);
    EXPECT_EQ(*pack.find(17), left);
    ASSERT_NE(pack.find(18446744073709551615ull), nullptr);
    EXPECT_EQ(*pack.find(18446744073709551615ull), left);  // entry20 (-1) wrote over entry18
    ASSERT_NE(pack.find(512), nullptr);
    EXPECT_EQ(*pack.find(512), top);
    // Keys from entries that failed or were skipped must be absent, including 16 from hexadecimal
    // 0x10 and 100 from entry0.
    for (uint64_t s : {2ull, 4ull, 16ull, 100ull, 513ull}) EXPECT_EQ(pack.find(s), nullptr) << s;
}

// One pack object is reloaded in each block, so a failed load must also drop the glyph from the
// first block and reset loaded.
TEST_F(PackDir, MissingOrEmptyPack) {
    HdTextPack pack;
    {
        glyph("a.bmp", bmp(top_row));
        write_pack("entry1 = 5,a.bmp\n");
        kq::ConsoleCapture console;
        ASSERT_TRUE(pack.load(pack_path()));
        ASSERT_EQ(pack.glyphs.size(), 1u);
    }
    {
        kq::ConsoleCapture console;
        EXPECT_FALSE(pack.load(dir.file("tiles/none.ini")));
        EXPECT_FALSE(pack.loaded);
        EXPECT_TRUE(pack.glyphs.empty());
        EXPECT_EQ(console.out() + console.err(), "");
    }
    {
        // Entries under another section are ignored; a [Pack] section with no entryN keys still
        // loads, with zero tiles.
        kqtest::write_file(pack_path(), "[Other]\nentry1 = 5,a.bmp\n[Pack]\nname = x\n");
        kq::ConsoleCapture console;
        EXPECT_TRUE(pack.load(pack_path()));
        EXPECT_TRUE(pack.loaded);
        EXPECT_TRUE(pack.glyphs.empty());
        EXPECT_EQ(console.out(), "HD text pack: 0 tile(s) loaded\n");
    }
    {
        // tiles.ini itself a FIFO: refused, never waited on.
        ASSERT_EQ(::mkfifo(dir.file("tiles/fifo.ini").c_str(), 0600), 0);
        kq::ConsoleCapture console;
        EXPECT_FALSE(pack.load(dir.file("tiles/fifo.ini")));
        EXPECT_FALSE(pack.loaded);
    }
}

TEST_F(PackDir, LoadedPackDrawsTheGlyph) {
    // End to end: a pack keyed by the signature of a tile in the frame paints that tile's glyph.
    const Tile letter = tile_of(kLetterA, 0xFF000000, 0xFFFFFFFF);
    glyph("a.bmp", bmp(top_row));
    write_pack("entry7 = " + std::to_string(hd_tile_signature(letter.data())) + ",a.bmp\n");
    HdTextPack pack;
    kq::ConsoleCapture console;
    ASSERT_TRUE(pack.load(pack_path()));
    Image frame(8, 8, 0);
    frame.put(0, 0, letter);
    Image doubled(16, 16, 0x5);
    EXPECT_EQ(compose_hd_text(frame.px.data(), 8, 8, doubled.px.data(), 16, 16, pack), 1);
    EXPECT_EQ(doubled.at(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(doubled.at(15, 0), 0xFFFFFFFFu);
    EXPECT_EQ(doubled.at(0, 1), 0x5u);
}

TEST_F(PackDir, RandomPacksNeverCrash) {
    // The fixed seed makes any failure repeat. bytes() returns up to max_len characters drawn from
    // alphabet, or any byte value when alphabet is empty.
    std::mt19937 rng(2112);
    auto bytes = [&](size_t max_len, const std::string& alphabet) {
        std::string s(std::uniform_int_distribution<size_t>(0, max_len)(rng), '\0');
        for (char& c : s) c = alphabet.empty() ? char(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
        return s;
    };
    const std::string names[] = {"a.bmp", "b.bmp", "c.bmp"};
    const std::string ini_chars = "[Pack]entry0123456789=, \n-+xab.bmp/";
    Image frame(240, 160, 0);
    std::vector<uint32_t> doubled(480 * 320);
    // Each round, every third round writes glyphs of pure noise, the others a valid file with four
    // random bytes overwritten, and every fifth also cuts them short. Every fourth round makes
    // tiles.ini random text from ini_chars instead of eight entries naming the three files.
    for (int i = 0; i < 150; ++i) {
        for (const std::string& n : names) {
            std::string b = bmp(top_row);
            // Damage a few bytes of a valid file, or write pure noise.
            if (i % 3 == 0) b = bytes(900, "");
            else
                for (int k = 0; k < 4; ++k) b[rng() % b.size()] = char(rng() & 0xFF);
            if (i % 5 == 0) b.resize(rng() % b.size());
            glyph(n, b);
        }
        std::string ini = "[Pack]\n";
        for (int e = 0; e < 8; ++e)
            ini += "entry" + std::to_string(rng() % 600) + " = " + std::to_string(rng()) + "," +
                   names[rng() % 3] + "\n";
        kqtest::write_file(pack_path(), i % 4 == 0 ? bytes(400, ini_chars) : ini);
        HdTextPack pack;
        kq::ConsoleCapture console;
        // Any regular tiles.ini must load, however garbled. The compose result is ignored: the
        // frame is a third white and the rest near-black, so many tiles have ink, and only a crash
        // or memory error fails the round.
        ASSERT_TRUE(pack.load(pack_path()));
        EXPECT_LE(pack.glyphs.size(), 8u);
        for (uint32_t& p : frame.px) p = rng() % 3 == 0 ? 0xFFFFFFFF : 0xFF000000 | (rng() & 0x030303);
        (void)compose_hd_text(frame.px.data(), 240, 160, doubled.data(), 480, 320, pack);
    }
}

}  // namespace
