/*
 * Creates, fills and loads replay files in the layout described with the constants. A writer
 * creates a new file exclusively, writes the header, appends two-byte key masks, and rewrites the
 * header's count at intervals and on finalize. A reader checks the magic, the version and the size
 * before it takes the whole body into memory, then hands the masks out by cursor. The writer keeps
 * one descriptor open from create until finalize, which also runs on open, on a write failure and
 * in the destructor. Small helpers retry reads and writes that a signal interrupted, and encode
 * 32-bit fields little-endian.
 */
#include "core/replay_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/console.h"
#include "platform/file_io.h"

namespace {

constexpr char kMagic[8] = {'K', 'Q', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr size_t kCountOffset = 56;
// Frames between updates of the header's count while recording (half a second of play).
constexpr uint32_t kCountEvery = 30;
// Upper bound on the names open_unique tries: stem.kqr, then stem_2.kqr, and so on up to
// stem_10000.kqr.
constexpr int kMaxNameTries = 10000;

// Least significant byte first: 0x11223344 is stored as the bytes 44 33 22 11.
void put_le32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t get_le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Writes all of `size` bytes at `offset` (or at the file position when negative). 0 or errno.
int write_all(int fd, const uint8_t* data, size_t size, off_t offset = -1) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = offset < 0 ? ::write(fd, data + done, size - done)
                                     : ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
        // A signal that arrives before any byte moved is retried. A write that moves zero bytes is
        // turned into EIO, so the loop cannot spin forever.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Stores `count` at the header's frame count field. 0 or errno.
int write_count(int fd, uint32_t count) {
    uint8_t bytes[4];
    put_le32(bytes, count);
    return write_all(fd, bytes, sizeof bytes, static_cast<off_t>(kCountOffset));
}

// Reads up to `size` bytes; the count read, or -1 on a read error.
ssize_t read_full(int fd, void* data, size_t size) {
    auto* bytes = static_cast<uint8_t*>(data);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // End of file stops the loop early, so a short count, rather than an error, tells the
        // caller the file was too small.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

}  // namespace

// When the local time cannot be converted or formatted, the stem falls back to a fixed name, so a
// recording can still be created.
std::string replay_file_stem(std::time_t when) {
    std::tm local{};
    char text[32] = {};
    if (::localtime_r(&when, &local) == nullptr || std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local) == 0)
        return "replay_unknown";
    return std::string("replay_") + text;
}

ReplayWriter::~ReplayWriter() { finalize(); }

int ReplayWriter::create(const std::string& path, const std::string& rom_id) {
    // With O_EXCL, creation fails with EEXIST on any existing name, and open_unique relies on this
    // to step to the next suffix. The mode is narrowed by the process umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        const int err = errno;
        error_ = std::strerror(err);
        return err;
    }
    uint8_t header[kReplayHeaderSize] = {};
    std::memcpy(header, kMagic, sizeof kMagic);
    put_le32(header + 8, kReplayVersion);
    // At most 40 ROM id bytes are copied and the rest of the 44-byte field stays zero, so the
    // reader, which stops at the first zero, always finds a terminator.
    std::memcpy(header + 12, rom_id.data(), std::min(rom_id.size(), kReplayRomIdMax));
    const int err = write_all(fd, header, sizeof header);
    // A header that did not fully reach the file is removed, so a failed create leaves no file
    // behind and fd_ stays -1.
    if (err != 0) {
        error_ = std::strerror(err);
        ::close(fd);
        ::unlink(path.c_str());
        return err;
    }
    fd_ = fd;
    return 0;
}

bool ReplayWriter::open(const std::string& path, const std::string& rom_id) {
    // The previous recording is finalized before path_ and frame_count_ are reset, because
    // finalize writes that recording's count and names its path in any failure line.
    finalize();
    path_ = path;
    frame_count_ = 0;
    error_.clear();
    return create(path, rom_id) == 0;
}

bool ReplayWriter::open_unique(const std::string& stem, const std::string& rom_id) {
    finalize();
    frame_count_ = 0;
    error_.clear();
    // Only EEXIST moves on to the next name. Any other error, such as a missing folder or no
    // permission, ends the search at once, with error() already set by create.
    for (int n = 1; n <= kMaxNameTries; ++n) {
        path_ = n == 1 ? stem + ".kqr" : stem + "_" + std::to_string(n) + ".kqr";
        const int err = create(path_, rom_id);
        if (err == 0) return true;
        if (err != EEXIST) return false;
    }
    return false;
}

bool ReplayWriter::write_frame(GbaKeys keys) {
    if (!is_open()) return true;
    int err = 0;
    // Refuses the frame that would push the file past kReplayMaxFileSize. 64 + 2 × (N + 1) bytes
    // must fit in 268435456, so at most 134217696 frames are stored.
    if (kReplayHeaderSize + 2ull * (static_cast<uint64_t>(frame_count_) + 1) > kReplayMaxFileSize) {
        error_ = "replay too large";
    } else {
        // The mask goes out low byte first, which is the little-endian layout the reader expects.
        const uint8_t bytes[2] = {static_cast<uint8_t>(keys), static_cast<uint8_t>(keys >> 8)};
        err = write_all(fd_, bytes, sizeof bytes);
        if (err == 0) {
            ++frame_count_;
            // The header keeps up, so a recording that is never finalized still plays.
            if (frame_count_ % kCountEvery != 0) return true;
            err = write_count(fd_, frame_count_);
            if (err == 0) return true;
        }
        error_ = std::strerror(err);
    }
    kq::err_linef("Replay: write failed (%s); recording stopped at %u frames", error_.c_str(), frame_count_);
    // Cut off a mask that reached the file only in part; should that fail, the stray byte lies
    // after the counted frames, where a reader ignores it.
    const int cut = ::ftruncate(fd_, static_cast<off_t>(kReplayHeaderSize + 2ull * frame_count_));
    (void)cut;
    // Finalize stores frame_count_, the number of frames fully written, so the header and the
    // truncated length agree: 100 frames leave a 264-byte file.
    finalize();
    return false;
}

bool ReplayWriter::finalize() {
    if (!is_open()) return true;
    int err = write_count(fd_, frame_count_);
    // The first error among the count write, fsync and close is the one kept. fd_ is cleared
    // regardless, so the writer counts as closed even after a failure.
    if (err == 0 && ::fsync(fd_) != 0) err = errno;
    if (::close(fd_) != 0 && err == 0) err = errno;
    fd_ = -1;
    if (err == 0) return true;
    error_ = std::strerror(err);
    kq::err_linef("Replay: could not finalize %s: %s", path_.c_str(), error_.c_str());
    return false;
}

bool ReplayReader::load(const std::string& path, std::string& error) {
    // Every field is reset first, so a failed load leaves loaded_ false and no frames, and
    // next_frame and matches_rom then refuse to work.
    loaded_ = false;
    frames_.clear();
    cursor_ = 0;
    rom_id_.clear();
    frame_count_ = 0;

    std::string why;
    const int fd = kqp::open_regular_file(path, why);
    if (fd < 0) {
        error = "cannot open replay file";
        return false;
    }
    // Closes the descriptor on every return path below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    uint8_t header[kReplayHeaderSize];
    const ssize_t got = read_full(fd, header, sizeof header);
    if (got < 0) {
        error = "cannot open replay file";
        return false;
    }
    if (static_cast<size_t>(got) < sizeof header) {
        error = "file too small to be a replay";
        return false;
    }
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        error = "bad magic (not an KQ replay)";
        return false;
    }
    if (get_le32(header + 8) != kReplayVersion) {
        error = "unsupported replay version";
        return false;
    }
    const auto* id = reinterpret_cast<const char*>(header + 12);
    // The id stops at the first zero byte or after 44 bytes, whichever comes first.
    rom_id_.assign(id, strnlen(id, kReplayRomIdField));
    frame_count_ = get_le32(header + kCountOffset);

    const char* truncated = "replay truncated: header promises more frames than the file holds";
    const uint64_t frame_bytes = 2ull * frame_count_;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = "cannot open replay file";
        return false;
    }
    const uint64_t size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    // The size is checked before the body is allocated, so a count the file cannot back costs no
    // memory. A huge count in a short file is reported as truncated, not as too large, because
    // this check runs first.
    if (size < kReplayHeaderSize || size - kReplayHeaderSize < frame_bytes) {
        error = truncated;
        return false;
    }
    if (kReplayHeaderSize + frame_bytes > kReplayMaxFileSize) {
        error = "replay too large";
        return false;
    }
    // Masks are read straight into 16-bit slots. The little-endian bytes land correctly on
    // little-endian hosts and are swapped below on big-endian ones.
    frames_.resize(frame_count_);
    const ssize_t body = read_full(fd, frames_.data(), static_cast<size_t>(frame_bytes));
    if (body < 0 || static_cast<uint64_t>(body) < frame_bytes) {
        frames_.clear();
        error = body < 0 ? "cannot open replay file" : truncated;
        return false;
    }
    if constexpr (std::endian::native == std::endian::big) {
        for (uint16_t& f : frames_) f = static_cast<uint16_t>(f >> 8 | f << 8);
    }
    loaded_ = true;
    return true;
}

bool ReplayReader::matches_rom(const std::string& rom_id) const { return loaded_ && rom_id_ == rom_id; }

// Once a file is loaded, frames_ holds exactly frame_count_ masks, so the cursor bound also keeps
// the index in range.
bool ReplayReader::next_frame(GbaKeys& keys) {
    if (!loaded_ || cursor_ >= frame_count_) return false;
    keys = frames_[cursor_++];
    return true;
}
