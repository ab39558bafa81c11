/*
 * Loads a glyph pack into a map from tile-shape hash to 16x16 ink mask, then, per frame, cuts the
 * source into 8x8 tiles, hashes each one and paints every matching mask over a doubled copy of the
 * frame. The hash marks each pixel that is far in colour from the tile's most common colour, packs
 * the marks into one byte per row, and mixes the eight bytes by xor-then-multiply with a fixed
 * prime, so one shape in any colours gives one hash. Painting uses the tile's own ink colour, so
 * glyphs keep the game's text colours. A pack that was never loaded makes both compose_hd_text and
 * build_hd_picture do nothing.
 */
#include "shell/hd_text.h"

#include "core/console.h"
#include "core/ini_file.h"
#include "platform/file_io.h"
#include "shell/scalers.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr uint64_t kSignatureBasis = 0x14650FB0739D0383ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;
// Distances are squared RGB differences, so a pixel that differs from the background by 49 in
// every channel gives 3 x 2401 = 7203, which is over the threshold and counts as ink.
constexpr int32_t kInkThreshold = 6912;  // 3 x 48^2
constexpr size_t kBmpHeaderBytes = 54;
constexpr size_t kBmpPixelBytes = 16 * 16 * 3;
// Entries entry1 to entry512 are read; a gap in the numbering is allowed.
constexpr int kMaxEntries = 512;

int32_t colour_distance(uint32_t a, uint32_t b) {
    const int32_t dr = int32_t((a >> 16) & 0xFF) - int32_t((b >> 16) & 0xFF);
    const int32_t dg = int32_t((a >> 8) & 0xFF) - int32_t((b >> 8) & 0xFF);
    const int32_t db = int32_t(a & 0xFF) - int32_t(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// Distinct colours in order of first appearance with their pixel counts, in fixed storage.
struct Tally {
    // 64 slots are enough because each tile adds exactly 64 pixels.
    uint32_t colour[64];
    int count[64];
    int size = 0;

    // Adds one pixel; returns the number of distinct colours so far.
    int add(uint32_t c) {
        for (int i = 0; i < size; ++i) {
            if (colour[i] == c) {
                ++count[i];
                return size;
            }
        }
        colour[size] = c;
        count[size] = 1;
        return ++size;
    }
    // The most frequent colour; the earliest of equal counts.
    int background() const {
        int best = 0;
        for (int i = 1; i < size; ++i)
            if (count[i] > count[best]) best = i;
        return best;
    }
};

// The background is the most frequent of the tile's colours. Bit `col` of each row byte is set for
// ink. Rows are mixed from the top down, so the same pixels in a different row give a different
// hash.
uint64_t signature_of(const uint32_t* pixels) {
    Tally tally;
    for (int i = 0; i < 64; ++i) tally.add(pixels[i]);
    const uint32_t background = tally.colour[tally.background()];
    uint64_t h = kSignatureBasis;
    for (int row = 0; row < 8; ++row) {
        uint8_t byte = 0;
        for (int col = 0; col < 8; ++col)
            if (colour_distance(pixels[row * 8 + col], background) > kInkThreshold) byte |= uint8_t(1u << col);
        h = (h ^ byte) * kFnvPrime;
    }
    return h;
}

// The ink is the tallied colour farthest from the background. The tally stops at 16 distinct
// colours, so in a busier tile the background is the most frequent colour among the pixels read up
// to that point.
uint32_t ink_of(const uint32_t* pixels) {
    Tally tally;
    for (int i = 0; i < 64; ++i)
        if (tally.add(pixels[i]) == 16) break;
    // A tile of one colour has no ink, so opaque black is used.
    if (tally.size == 1) return 0xFF000000u;
    const int bg = tally.background();
    int best = -1;
    int32_t best_distance = -1;
    for (int i = 0; i < tally.size; ++i) {
        if (i == bg) continue;
        const int32_t d = colour_distance(tally.colour[i], tally.colour[bg]);
        if (d > best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return tally.colour[best] | 0xFF000000u;
}

// The whole text as an unsigned 64-bit decimal number, as strtoull reads it: leading blanks
// and a sign allowed, an empty text reads as 0, nothing may be left over.
bool parse_signature(const std::string& text, uint64_t& out) {
    // errno is cleared first so that an ERANGE left by an earlier call does not reject a good
    // value. A value above 2^64-1 sets ERANGE and is refused.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || errno == ERANGE) return false;
    out = value;
    return true;
}

// A name that would lead out of the pack's folder: absolute (also in the drive-letter or
// backslash form a pack made on Windows may hold) or with a ".." component.
bool leaves_folder(const std::string& name) {
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return true;
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return true;
    size_t start = 0;
    // Each component between separators is compared with ".." as a whole. "a/../b" is caught,
    // while "..b" and "a.." are not. Using `<=` lets the empty piece after a trailing separator be
    // checked as well.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// Reads the header and pixel bytes of a glyph file (anything after them is ignored).
bool read_glyph_file(const std::string& path, uint8_t (&bytes)[kBmpHeaderBytes + kBmpPixelBytes]) {
    std::string error;
    const int fd = kqp::open_regular_file(path, error);
    if (fd < 0) return false;
    size_t got = 0;
    // Reading repeats on EINTR and stops at end of file or on an error. A shorter file fails
    // because `got` stays below the 822 bytes asked for.
    while (got < sizeof bytes) {
        const ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    return got == sizeof bytes;
}

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

bool load_glyph(const std::string& path, HdGlyphMask& mask) {
    uint8_t bytes[kBmpHeaderBytes + kBmpPixelBytes];
    if (!read_glyph_file(path, bytes)) return false;
    // These are little-endian BMP info-header fields: width at 18, height at 22 and bits per pixel
    // at 28. A 16-pixel row of 48 bytes needs no padding, so the pixels are taken straight after
    // the 54 header bytes.
    if (le16(bytes + 18) != 16 || le16(bytes + 22) != 16 || le16(bytes + 28) != 24) return false;
    const uint8_t* pixels = bytes + kBmpHeaderBytes;
    for (int r = 0; r < 16; ++r) {
        const uint8_t* row = pixels + (15 - r) * 16 * 3;  // bottom row first in the file
        for (int c = 0; c < 16; ++c) {
            const int blue = row[c * 3], green = row[c * 3 + 1], red = row[c * 3 + 2];
            // The weights sum to 100, so a grey of 127 gives 12700 and becomes ink, while 128
            // gives 12800 and is left alone. Dark pixels of the BMP are the glyph.
            mask[size_t(r * 16 + c)] = 30 * red + 59 * green + 11 * blue < 12800 ? 0xFF : 0;
        }
    }
    return true;
}

std::string folder_of(const std::string& path) {
    // "tiles.ini" gives ".", "/tiles.ini" gives "/", and "packs/a/tiles.ini" gives "packs/a".
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool HdTextPack::load(const std::string& tiles_ini_path) {
    std::string error;
    return load(tiles_ini_path, error);
}

bool HdTextPack::load(const std::string& tiles_ini_path, std::string& error) {
    // The pack is emptied first, so a failed load leaves it empty and not loaded.
    loaded = false;
    glyphs.clear();
    IniFile ini;
    if (!ini.load(tiles_ini_path, error)) return false;
    const std::string folder = folder_of(tiles_ini_path);

    int count = 0;
    for (int n = 1; n <= kMaxEntries; ++n) {
        const std::string value = ini.get("Pack", "entry" + std::to_string(n), "");
        if (value.empty()) continue;
        const size_t comma = value.find(',');
        if (comma == std::string::npos) continue;
        uint64_t signature = 0;
        if (!parse_signature(value.substr(0, comma), signature)) continue;
        const std::string name = value.substr(comma + 1);
        HdGlyphMask mask{};
        // A value without a comma or without a parsable signature was skipped above without a
        // message. Only name and file failures are reported here.
        if (leaves_folder(name) || !load_glyph(folder + "/" + name, mask)) {
            kq::err_linef("HD text: skipping unreadable tile %s", name.c_str());
            continue;
        }
        // A repeated signature keeps the later mask, but `count` still grows, so the count printed
        // is files read, not distinct glyphs.
        glyphs[signature] = mask;
        ++count;
    }
    loaded = true;
    kq::out_linef("HD text pack: %d tile(s) loaded", count);
    return true;
}

const HdGlyphMask* HdTextPack::find(uint64_t signature) const {
    const auto it = glyphs.find(signature);
    return it == glyphs.end() ? nullptr : &it->second;
}

uint64_t hd_tile_signature(const uint32_t* pixels) { return signature_of(pixels); }

int32_t compose_hd_text(const uint32_t* src, int32_t width, int32_t height, uint32_t* dst, int32_t dst_width,
                        int32_t dst_height, const HdTextPack& pack) {
    if (height < 8 || width < 8 || src == nullptr || dst == nullptr || !pack.loaded) return 0;
    if (dst_width <= 0 || dst_height <= 0) return 0;
    int32_t painted = 0;
    uint32_t tile[64];
    // Only whole tiles at multiples of 8 are examined. A right or bottom strip narrower than 8
    // pixels is left as it is.
    for (int32_t ty = 0; ty + 8 <= height; ty += 8) {
        for (int32_t tx = 0; tx + 8 <= width; tx += 8) {
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) tile[r * 8 + c] = src[size_t(ty + r) * size_t(width) + size_t(tx + c)];
            const auto it = pack.glyphs.find(signature_of(tile));
            if (it == pack.glyphs.end()) continue;
            const uint32_t ink = ink_of(tile);
            const HdGlyphMask& mask = it->second;
            for (int r = 0; r < 16; ++r) {
                // Tile (tx, ty) maps to the 16x16 block at (2tx, 2ty). Rows from dst_height onward
                // end the tile, columns from dst_width onward are skipped, and only mask pixels of
                // 0xFF are written.
                const int64_t y = 2 * int64_t(ty) + r;
                if (y >= dst_height) break;
                for (int c = 0; c < 16; ++c) {
                    const int64_t x = 2 * int64_t(tx) + c;
                    if (mask[size_t(r * 16 + c)] != 0 && x < dst_width) dst[y * dst_width + x] = ink;
                }
            }
            // A matched tile is counted even when clipping wrote none of its pixels.
            ++painted;
        }
    }
    return painted;
}

bool build_hd_picture(const uint32_t* frame, int32_t width, int32_t height, const HdTextPack& pack,
                      std::vector<uint32_t>& out) {
    if (!pack.loaded || frame == nullptr || width <= 0 || height <= 0) return false;
    // The doubled picture has 2w x 2h = 4wh pixels; a 240x160 frame gives 480x320, that is 153600.
    out.resize(size_t(4) * size_t(width) * size_t(height), 0);
    upscale_integer(frame, out.data(), width, height, 2);
    // The glyphs are painted after the upscale so they overwrite the doubled pixels. The count of
    // tiles painted is not used here.
    compose_hd_text(frame, width, height, out.data(), 2 * width, 2 * height, pack);
    return true;
}
