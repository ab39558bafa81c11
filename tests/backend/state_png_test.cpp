// The check of a PNG state file's chunks and their zlib streams, on small made-up files.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "backend/state_png.h"

namespace {

// The length a gbAs stream must inflate to, passed to the check as the size of the core state.
constexpr uint64_t kState = 1000;  // bytes of core state

// Big-endian, the byte order PNG uses for chunk lengths, image dimensions and CRCs.
std::string be32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (24 - 8 * i));
    return bytes;
}

// Little-endian, the order in which the gbAx header's tag and declared size are written here.
std::string le32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> 8 * i);
    return bytes;
}

// Compresses into a buffer of compressBound size, then trims it to the stream's real length,
// giving a whole zlib stream with its header and adler checksum.
std::string zlib_of(const std::string& bytes) {
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    out.resize(size);
    return out;
}

// A pattern that does not compress to nothing.
std::string bytes_of(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 7;
    // A linear congruential sequence seeded with 7 that keeps bits 16-23 of each step, so the
    // bytes vary and their stream has some real length.
    for (char& c : bytes) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
    return bytes;
}

// With crc_right false, the CRC is written with its lowest bit flipped, so only the CRC is wrong.
struct Chunk {
    std::string type, data;
    bool crc_right = true;
};

// A gbAx body holds the tag and the declared inflated size, 4 bytes each, then the zlib stream.
// The check compares the inflated length with declared.
std::string gbAx(uint32_t tag, uint32_t declared, const std::string& stream) {
    return le32(tag) + le32(declared) + stream;
}

// The layout the library writes: the picture's chunks, the state's, then IEND.
std::vector<Chunk> library_layout() {
    // A 2x2 RGB IHDR, an IDAT inflating to 14 zero bytes (two rows of one filter byte plus 6 pixel
    // bytes), a gbAs of kState bytes, and one gbAx with tag 2 declaring its 300 bytes.
    return {
        {"IHDR", be32(2) + be32(2) + std::string("\x08\x02\0\0\0", 5)},
        {"IDAT", zlib_of(std::string(2 * 7, '\0'))},
        {"gbAs", zlib_of(bytes_of(kState))},
        {"gbAx", gbAx(2, 300, zlib_of(bytes_of(300)))},
        {"IEND", ""},
    };
}

// Writes the signature, then each chunk as length, type, data, and the crc32 of type plus data.
// Every chunk is therefore 12 bytes longer than its data.
std::string file_of(const std::vector<Chunk>& chunks) {
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    for (const Chunk& c : chunks) {
        const std::string body = c.type + c.data;
        uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
        if (!c.crc_right) crc ^= 1;
        bytes += be32(static_cast<uint32_t>(c.data.size())) + body + be32(crc);
    }
    return bytes;
}

// The library's layout with chunk `index` (from the end when negative) replaced.
std::string with_chunk(int index, Chunk chunk) {
    std::vector<Chunk> chunks = library_layout();
    // A negative index counts from the end, so -1 gives chunks.size() - 1, the IEND.
    chunks[index < 0 ? chunks.size() + index : index] = std::move(chunk);
    return file_of(chunks);
}

// `file` with bit `bit` of its byte at `at` flipped, every CRC as it was.
std::string with_bit_flipped(std::string file, uint64_t at, int bit) {
    // The CRCs are not recomputed, so a bit flipped in a chunk type shows up as a CRC failure
    // under the changed type's name.
    file[at] = static_cast<char>(file[at] ^ 1 << bit);
    return file;
}

std::string fault_of(const std::string& bytes) {
    return state_png_fault(bytes.size(), kState, [&](uint64_t offset, void* out, size_t size) {
        if (offset > bytes.size() || size > bytes.size() - offset) return false;
        std::memcpy(out, bytes.data() + offset, size);
        return true;
    });
}

TEST(StatePng, EveryStateChunkMustCheckOut) {
    const std::string intact = file_of(library_layout());
    const std::vector<Chunk> layout = library_layout();
    // The compressed bodies of the gbAs and gbAx, reused below to cut or damage.
    const std::string state = layout[2].data, extra = layout[3].data;
    // Where the chunks start: signature 8, IHDR 25, IDAT 12 + its stream.
    const uint64_t gbas_at = 8 + 25 + 12 + layout[1].data.size();
    // Skips the gbAs's 12 bytes of length, type and CRC plus its data.
    const uint64_t gbax_at = gbas_at + 12 + state.size();
    const std::string at_gbas = "its gbAs chunk at byte " + std::to_string(gbas_at);
    const std::string at_gbax = "its gbAx chunk at byte " + std::to_string(gbax_at);
    std::string flipped = extra;
    // Byte 20 lies past the gbAx's 8-byte tag and size, inside its zlib stream.
    flipped[20] = static_cast<char>(flipped[20] ^ 0x10);
    std::string wrong_adler = extra;
    // The last byte belongs to the stream's trailing adler checksum, so inflating completes and
    // then fails the data check.
    wrong_adler.back() = static_cast<char>(wrong_adler.back() ^ 0x01);
    std::vector<Chunk> no_state = library_layout();
    no_state.erase(no_state.begin() + 2);
    std::vector<Chunk> no_extra = library_layout();
    no_extra.erase(no_extra.begin() + 3);
    // A stream inflating to exactly the largest size a gbAx may declare, which the messages give
    // as 1048576.
    const std::string big_stream = zlib_of(std::string(kMaxPngStateItemSize, 'k'));
    // Another front end's: a text chunk after the picture, and a clock item after the save memory.
    const Chunk text{"tEXt", std::string("Comment\0from another front end", 31)};
    std::vector<Chunk> text_and_clock = library_layout();
    text_and_clock.insert(text_and_clock.begin() + 2, text);
    text_and_clock.insert(text_and_clock.end() - 1, {"gbAx", gbAx(4, 16, zlib_of(bytes_of(16)))});
    // The text chunk takes index 2, where the gbAs was, so it starts at gbas_at and pushes the
    // gbAs back.
    const uint64_t text_at = gbas_at;
    const std::string with_text = file_of(text_and_clock);
    std::vector<Chunk> damaged_text = text_and_clock;
    damaged_text[2].crc_right = false;
    // IEND is the final 12 bytes: the length, type and CRC of an empty chunk.
    const uint64_t iend_at = intact.size() - 12;
    // Every chunk's CRC is checked, even for kinds whose contents are skipped, such as tag 0x200
    // or a gbAx shorter than its 8-byte header. For example, "cut inside an IDAT chunk" keeps only
    // 14 bytes past byte 33, 8 of framing and 6 of stream, so the declared length runs past the
    // end.
    struct Case {
        const char* what;
        std::string file;
        std::string fault;  // start of the message, "" for none
    } cases[] = {
        {"as the library writes it", intact, ""},
        {"without extra data", file_of(no_extra), ""},
        {"bytes after IEND", intact + "after the end", ""},
        {"a kind of extra data the library skips, its stream garbage",
         with_chunk(3, {"gbAx", gbAx(0x200, 5, "junk")}), ""},
        {"an item of the largest size", with_chunk(3, {"gbAx", gbAx(3, kMaxPngStateItemSize, big_stream)}), ""},
        {"a gbAx too short for its sizes, skipped", with_chunk(3, {"gbAx", "abc"}), ""},
        {"no gbAs", file_of(no_state), "it has no gbAs chunk"},
        {"cut inside the gbAx chunk", intact.substr(0, gbax_at + 40), at_gbax + " is cut short by the end of the file"},
        {"cut inside the gbAx chunk's CRC", intact.substr(0, intact.size() - 13), at_gbax + " is cut short"},
        {"cut inside an IDAT chunk", intact.substr(0, 8 + 25 + 14), "its IDAT chunk at byte 33 is cut short"},
        {"no IEND", intact.substr(0, intact.size() - 12),
         "its chunk at byte " + std::to_string(intact.size() - 12) + " is cut short by the end of the file"},
        {"a flipped bit in the gbAx data", with_chunk(3, {"gbAx", flipped, false}), at_gbax + " fails its CRC"},
        {"a wrong CRC on the gbAs", with_chunk(2, {"gbAs", state, false}), at_gbas + " fails its CRC"},
        {"a wrong CRC on a kind the library skips", with_chunk(3, {"gbAx", gbAx(0x200, 5, "junk"), false}),
         at_gbax + " fails its CRC"},
        {"a gbAx stream cut short, its CRC right", with_chunk(3, {"gbAx", extra.substr(0, extra.size() - 5)}),
         at_gbax + " (tag 2) ends inside its zlib stream"},
        {"a gbAs stream cut in half", with_chunk(2, {"gbAs", state.substr(0, state.size() / 2)}),
         at_gbas + " ends inside its zlib stream"},
        {"a wrong adler", with_chunk(3, {"gbAx", wrong_adler}),
         at_gbax + " (tag 2) holds a damaged zlib stream (incorrect data check)"},
        {"a stream that is no zlib", with_chunk(2, {"gbAs", std::string(40, 'x')}),
         at_gbas + " holds a damaged zlib stream (incorrect header check)"},
        {"a gbAs one byte short", with_chunk(2, {"gbAs", zlib_of(bytes_of(kState - 1))}),
         at_gbas + " inflates to 999 bytes, not the core state's 1000 bytes"},
        {"a gbAs one byte long", with_chunk(2, {"gbAs", zlib_of(bytes_of(kState + 1))}),
         at_gbas + " inflates to more than the core state's 1000 bytes"},
        {"a gbAs of 64 MiB", with_chunk(2, {"gbAs", zlib_of(std::string(64 << 20, '\0'))}),
         at_gbas + " inflates to more than the core state's 1000 bytes"},
        {"a gbAx short of its size", with_chunk(3, {"gbAx", gbAx(2, 300, zlib_of(bytes_of(299)))}),
         at_gbax + " (tag 2) inflates to 299 bytes, not the 300 bytes it declares"},
        {"a gbAx past its size", with_chunk(3, {"gbAx", gbAx(2, 300, zlib_of(bytes_of(301)))}),
         at_gbax + " (tag 2) inflates to more than the 300 bytes it declares"},
        {"a gbAx with no stream", with_chunk(3, {"gbAx", gbAx(2, 0, "")}), at_gbax + " (tag 2) ends inside"},
        {"a size past the largest", with_chunk(3, {"gbAx", gbAx(3, kMaxPngStateItemSize + 1, big_stream)}),
         at_gbax + " (tag 3) declares 1048577 bytes, more than any part of a state (1048576)"},
        {"a size of 0x7FFFFFF0", with_chunk(3, {"gbAx", gbAx(2, 0x7FFFFFF0, extra.substr(8))}),
         at_gbax + " (tag 2) declares 2147483632 bytes"},
        {"a text chunk and a clock item", with_text, ""},
        {"a flipped bit in the gbAx's type, its CRC left", with_bit_flipped(intact, gbax_at + 4, 0),
         "its fbAx chunk at byte " + std::to_string(gbax_at) + " fails its CRC"},
        {"a flipped bit in the gbAs's type, its CRC left", with_bit_flipped(intact, gbas_at + 7, 7),
         "its \"gbA\\xF3\" chunk at byte " + std::to_string(gbas_at) + " fails its CRC"},
        {"a flipped bit in a text chunk's type, its CRC left", with_bit_flipped(with_text, text_at + 4, 0),
         "its uEXt chunk at byte " + std::to_string(text_at) + " fails its CRC"},
        {"a damaged text chunk", file_of(damaged_text),
         "its tEXt chunk at byte " + std::to_string(text_at) + " fails its CRC"},
        {"a wrong CRC on the IHDR", with_chunk(0, {"IHDR", layout[0].data, false}),
         "its IHDR chunk at byte 8 fails its CRC"},
        {"a wrong CRC on the IDAT", with_chunk(1, {"IDAT", layout[1].data, false}),
         "its IDAT chunk at byte 33 fails its CRC"},
        {"a wrong CRC on the IEND", with_chunk(-1, {"IEND", "", false}),
         "its IEND chunk at byte " + std::to_string(iend_at) + " fails its CRC"},
        {"a type of control and quoting bytes, its CRC wrong",
         with_chunk(1, {std::string("\0b\"\\", 4), layout[1].data, false}),
         "its \"\\x00b\\x22\\x5C\" chunk at byte 33 fails its CRC"},
        {"the second gbAx is the bad one",
         file_of({layout[0], layout[1], layout[2], layout[3], {"gbAx", gbAx(3, 10, zlib_of("0123456789x"))},
                  layout[4]}),
         "its gbAx chunk at byte " + std::to_string(gbax_at + 12 + extra.size()) + " (tag 3) inflates to more than"},
    };
    // Only each message's start is compared, so cases may leave out trailing detail such as zlib's
    // own wording.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fault = fault_of(c.file);
        if (c.fault.empty()) {
            EXPECT_EQ(fault, "");
        } else {
            EXPECT_EQ(fault.substr(0, c.fault.size()), c.fault);
        }
    }
}

// A file whose bytes cannot be read where its size says they are is as good as cut short.
TEST(StatePng, AReadThatFailsIsAFileCutShort) {
    const std::vector<Chunk> layout = library_layout();
    const std::string file = file_of(layout);
    const uint64_t gbas_at = 8 + 25 + 12 + layout[1].data.size();
    // Reads starting at gbas_at or earlier succeed, and any read starting later fails. The gbAs's
    // data therefore can't be read, and the check must treat that as the end of the file.
    const std::string fault = state_png_fault(file.size(), kState, [&](uint64_t offset, void* out, size_t size) {
        if (offset > gbas_at) return false;  // up to the gbAs's header
        std::memcpy(out, file.data() + offset, size);
        return true;
    });
    // The message must begin with the gbAs, so every earlier chunk was read in full.
    EXPECT_EQ(fault.find("its gbAs chunk at byte "), 0u) << fault;
    EXPECT_NE(fault.find(" is cut short by the end of the file"), std::string::npos) << fault;
}

}  // namespace
