#include "backend/state_png.h"

#include "backend/mgba_compat.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <optional>

#include <mgba/core/serialize.h>
#include <zlib.h>

namespace {

constexpr uint64_t kSignatureSize = 8;
constexpr size_t kPiece = 4096;

uint32_t be32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

uint32_t le32(const uint8_t* bytes) {
    return uint32_t(bytes[3]) << 24 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[1]) << 8 | bytes[0];
}

bool is_letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "gbAx chunk"; a type that is not four letters is quoted, with \xNN for a byte that is not
// printable, so that no control byte reaches the message.
std::string chunk_name(const uint8_t* type) {
    if (std::all_of(type, type + 4, is_letter)) return std::string(reinterpret_cast<const char*>(type), 4) + " chunk";
    std::string name = "\"";
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = type[i];
        if (c > ' ' && c < 0x7F && c != '"' && c != '\\') name += static_cast<char>(c);
        else name += state_fault_text("\\x%02X", static_cast<unsigned>(c));
    }
    return name + "\" chunk";
}

// Inflates one zlib stream in pieces, counting its bytes and keeping none of them; it stops once
// the stream ends, fails, or gives more than `expected` bytes.
class StreamCount {
public:
    explicit StreamCount(uint64_t expected) : expected_(expected) {
        if (inflateInit(&z_) != Z_OK) error_ = "cannot be inflated";
    }
    ~StreamCount() { inflateEnd(&z_); }
    StreamCount(const StreamCount&) = delete;
    StreamCount& operator=(const StreamCount&) = delete;

    void feed(const uint8_t* data, size_t size) {
        if (!running()) return;
        z_.next_in = const_cast<Bytef*>(data);
        z_.avail_in = static_cast<uInt>(size);
        do {
            uint8_t sink[16384];
            z_.next_out = sink;
            z_.avail_out = sizeof sink;
            const int result = inflate(&z_, Z_NO_FLUSH);
            out_ += sizeof sink - z_.avail_out;
            if (out_ > expected_) {
                over_ = true;
            } else if (result == Z_STREAM_END) {
                ended_ = true;
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                error_ = z_.msg != nullptr ? z_.msg : "cannot be inflated";
            }
        } while (running() && (z_.avail_in > 0 || z_.avail_out == 0));
    }

    bool running() const { return !ended_ && !over_ && error_.empty(); }
    bool ended() const { return ended_; }
    bool over() const { return over_; }
    const std::string& error() const { return error_; }
    uint64_t out() const { return out_; }

private:
    z_stream z_{};
    uint64_t expected_;
    uint64_t out_ = 0;
    bool ended_ = false, over_ = false;
    std::string error_;
};

// What is wrong with the chunk at `at` that holds `length` bytes of data: its CRC, and for a gbAs
// or a gbAx the library takes, its zlib stream.
std::string check_chunk(const uint8_t* type, uint64_t at, uint32_t length, uint64_t state_size,
                        const StateFileRead& read) {
    const bool state = std::memcmp(type, "gbAs", 4) == 0;
    const bool extra = std::memcmp(type, "gbAx", 4) == 0;
    const std::string name = chunk_name(type);
    const uint64_t data_at = at + 8;
    uLong crc = crc32(0, type, 4);
    uint8_t piece[kPiece];
    uint64_t done = 0;
    const auto cut = [&] {
        return state_fault_text("its %s at byte %" PRIu64 " is cut short by the end of the file", name.c_str(), at);
    };
    // The library takes a gbAx of a kind it knows, and a gbAs always.
    uint32_t tag = 0, declared = 0;
    bool taken = state;
    if (extra && length >= 8) {
        if (!read(data_at, piece, 8)) return cut();
        crc = crc32(crc, piece, 8);
        done = 8;
        tag = le32(piece);
        declared = le32(piece + 4);
        taken = tag != EXTDATA_NONE && tag < EXTDATA_MAX;
    }
    const bool too_big = extra && taken && declared > kMaxPngStateItemSize;
    // Only a stream the library inflates is counted.
    std::optional<StreamCount> stream;
    if (taken && !too_big) stream.emplace(extra ? declared : state_size);
    for (; done < length;) {
        const size_t size = static_cast<size_t>(std::min<uint64_t>(kPiece, length - done));
        if (!read(data_at + done, piece, size)) return cut();
        crc = crc32(crc, piece, static_cast<uInt>(size));
        if (stream) stream->feed(piece, size);
        done += size;
    }
    uint8_t stored[4];
    if (!read(data_at + length, stored, 4)) return cut();
    if (be32(stored) != static_cast<uint32_t>(crc))
        return state_fault_text("its %s at byte %" PRIu64 " fails its CRC", name.c_str(), at);
    if (!taken) return {};

    const std::string which = extra
                                  ? state_fault_text("%s at byte %" PRIu64 " (tag %" PRIu32 ")", name.c_str(), at, tag)
                                  : state_fault_text("%s at byte %" PRIu64, name.c_str(), at);
    if (too_big)
        return state_fault_text("its %s declares %" PRIu32 " bytes, more than any part of a state (%" PRIu32 ")",
                                which.c_str(), declared, kMaxPngStateItemSize);
    if (!stream->error().empty())
        return state_fault_text("its %s holds a damaged zlib stream (%s)", which.c_str(), stream->error().c_str());
    const std::string wanted = extra ? state_fault_text("the %" PRIu32 " bytes it declares", declared)
                                     : state_fault_text("the core state's %" PRIu64 " bytes", state_size);
    if (stream->over()) return state_fault_text("its %s inflates to more than %s", which.c_str(), wanted.c_str());
    if (!stream->ended()) return state_fault_text("its %s ends inside its zlib stream", which.c_str());
    if (stream->out() != (extra ? declared : state_size))
        return state_fault_text("its %s inflates to %" PRIu64 " bytes, not %s", which.c_str(), stream->out(),
                                wanted.c_str());
    return {};
}

}  // namespace

std::string state_png_fault(uint64_t file_size, uint64_t state_size, const StateFileRead& read) {
    bool has_state = false;
    // The library reads the chunks up to IEND and none after it. Every one's CRC is checked: libpng
    // only warns about a bad one in a chunk it may skip, and a gbAx whose type took the damage is
    // skipped, its save memory with it.
    for (uint64_t at = kSignatureSize;;) {
        uint8_t head[8];
        if (at > file_size || file_size - at < 12 || !read(at, head, sizeof head))
            return state_fault_text("its chunk at byte %" PRIu64 " is cut short by the end of the file", at);
        const uint32_t length = be32(head);
        const uint8_t* type = head + 4;
        if (length > file_size - at - 12)
            return state_fault_text("its %s at byte %" PRIu64 " is cut short by the end of the file",
                                    chunk_name(type).c_str(), at);
        std::string fault = check_chunk(type, at, length, state_size, read);
        if (!fault.empty()) return fault;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        has_state = has_state || std::memcmp(type, "gbAs", 4) == 0;
        at += 12 + uint64_t(length);
    }
    if (!has_state) return "it has no gbAs chunk";
    return {};
}
