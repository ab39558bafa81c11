#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "core/gba_keys.h"

// Replay files (.kqr): a 64-byte little-endian header followed by one 16-bit key mask per
// emulated frame from power-on.
//   0  "KQREPLAY"   8  version (1)   12  ROM id, 44 bytes, zero padded
//   56 frame count   60  reserved (0)   64  frames
// While recording, the count is brought up to date every 30 frames; finalize stores the last.
inline constexpr size_t kReplayHeaderSize = 64;
inline constexpr uint32_t kReplayVersion = 1;
inline constexpr size_t kReplayRomIdField = 44;
inline constexpr size_t kReplayRomIdMax = 40;
// A replay larger than this (header plus the frames its count promises) is refused.
inline constexpr uint64_t kReplayMaxFileSize = 256ull * 1024 * 1024;

// "replay_" + the local time as %Y%m%d_%H%M%S, the stem of a new recording's file name.
std::string replay_file_stem(std::time_t when);

// Records a replay file frame by frame. Every write is checked. The writer prints its own
// failures on standard error; a file that cannot be created is silent (see error()).
class ReplayWriter {
public:
    ReplayWriter() = default;
    // An open recording is finalized (a failure is reported on standard error).
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    // Creates `path` (never an existing file) and writes the header. An open recording is
    // finalized first. False with error() set when the file cannot be created or written.
    bool open(const std::string& path, const std::string& rom_id);
    // Like open, on stem + ".kqr", or stem + "_2.kqr", "_3", ... when that name is taken.
    bool open_unique(const std::string& stem, const std::string& rom_id);

    // Appends one mask while open; every 30th also updates the header's count (not synced). When
    // either write fails (or the file would pass kReplayMaxFileSize): "Replay: write failed
    // (<reason>); recording stopped at N frames", the recording is finalized with the N frames
    // that reached the file, and the result is false.
    bool write_frame(GbaKeys keys);
    // Stores the frame count in the header, syncs and closes the file. True when nothing was
    // open. On failure prints "Replay: could not finalize <path>: <reason>" and returns false;
    // the file is closed either way.
    bool finalize();

    bool is_open() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    uint32_t frame_count() const { return frame_count_; }
    const std::string& error() const { return error_; }

private:
    int create(const std::string& path, const std::string& rom_id);

    int fd_ = -1;
    std::string path_;
    uint32_t frame_count_ = 0;
    std::string error_;
};

// Loads a whole replay file and hands its masks out in order.
class ReplayReader {
public:
    // Reads the file, at most kReplayMaxFileSize bytes and never more than its header needs.
    // On failure `error` holds one of: "cannot open replay file", "file too small to be a
    // replay", "bad magic (not an KQ replay)", "unsupported replay version", "replay truncated:
    // header promises more frames than the file holds", "replay too large".
    bool load(const std::string& path, std::string& error);
    // The replay loaded and names exactly this ROM id (case-sensitive).
    bool matches_rom(const std::string& rom_id) const;
    // The next mask; false (keys untouched) at the end or when nothing is loaded.
    bool next_frame(GbaKeys& keys);
    void rewind_cursor() { cursor_ = 0; }

    bool loaded() const { return loaded_; }
    const std::string& rom_id() const { return rom_id_; }
    uint32_t frame_count() const { return frame_count_; }
    uint32_t cursor() const { return cursor_; }

private:
    bool loaded_ = false;
    std::string rom_id_;
    uint32_t frame_count_ = 0;
    std::vector<uint16_t> frames_;
    uint32_t cursor_ = 0;
};
