/*
 * Builds replay file bytes by hand and limits file growth, so tests can make malformed replays and
 * simulate a full disk. ReplayImage::bytes lays out the 64-byte header from its fields and then
 * appends frames and tail. le32_at reads little-endian header words back from written files.
 * FileSizeLimit lowers the file-size limit for its lifetime and restores it on destruction.
 */
#pragma once
#include <csignal>
#include <cstdint>
#include <string>
#include <sys/resource.h>
#include <vector>

// Bytes of a replay file: header fields as given, then `frames` as 16-bit masks and `tail` raw.
struct ReplayImage {
    std::string magic = "KQREPLAY";
    uint32_t version = 1;
    std::string rom_id = std::string(40, 'A');
    uint32_t count = 0;
    std::vector<uint16_t> frames;
    std::string tail;

    // Starts from 64 zero bytes, so any field left short stays zero-padded.
    std::string bytes() const {
        std::string out(64, '\0');
        // A magic longer than 8 is cut to 8; a shorter one leaves zeros after it.
        out.replace(0, magic.size() < 8 ? magic.size() : 8, magic.substr(0, 8));
        auto put32 = [&](size_t at, uint32_t v) {
            // Writes the low byte first: 1 becomes 01 00 00 00.
            for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
        };
        put32(8, version);
        // The id is cut to 44 bytes; at exactly 44 there is no zero byte left to end it.
        out.replace(12, rom_id.size() < 44 ? rom_id.size() : 44, rom_id.substr(0, 44));
        // Written as given, whatever frames.size() is, so the header can disagree with the body.
        put32(56, count);
        for (uint16_t f : frames) {
            out.push_back(static_cast<char>(f & 0xFF));
            out.push_back(static_cast<char>(f >> 8));
        }
        return out + tail;
    }
};

// Folds from the highest byte down: bytes 05 00 00 00 give 5. bytes.at throws if the string is too
// short, so a short file fails the test instead of reading past its end.
inline uint32_t le32_at(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return v;
}

// While alive, files written by this process cannot grow past `bytes` (a full disk, in effect).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // test process.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old_;
        // Only the soft limit is lowered; the hard limit is kept, so the old value can be set
        // back.
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    // Puts back the limit first, then the signal handler saved in the constructor.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    // Not copyable, so the saved limit and handler are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit old_ {};
    void (*old_handler_)(int) = nullptr;
};
