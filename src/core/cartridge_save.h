#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The save file of the ROM at `rom_path`: beside it, named like it with the extension ".sav"
// ("games/tarnvale.gba" -> "games/tarnvale.sav"; a name without extension gets ".sav" added).
std::string save_file_path(const std::string& rom_path);

// Largest save file read. A cartridge holds at most 128 KiB; some tools append a few bytes.
inline constexpr size_t kMaxSaveFileSize = 1u << 20;

// One ROM's save file, kept equal to the cartridge's save memory. The file is read at boot; the
// loop hands over the cartridge's memory now and then and at the end of the run, and the file is
// replaced whenever that memory changed. While a replay runs, the cartridge holds the replay's own
// memory: the file is left alone and the player's memory goes back in when the replay ends.
// Problems with the file are reported once on standard error ("Save file <path>: ...").
class CartridgeSave {
public:
    explicit CartridgeSave(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // The file's bytes for the cartridge at boot; empty when there is no file. A file that
    // exists but cannot be read is reported and never written during the run, so it is not lost.
    const std::vector<uint8_t>& load();
    // The cartridge's save memory now. The file is replaced when it holds something else; bytes
    // the file holds beyond the memory's size are kept. Ignored during a replay. A failed write
    // is tried again at the next call.
    void store(const std::vector<uint8_t>& memory);
    // True at the first call and then once every half second of `now_ns` (a monotonic clock).
    bool check_due(uint64_t now_ns);

    // A replay starts from an empty save memory; store() what the cartridge held first.
    void begin_replay() { in_replay_ = true; }
    // The replay ended: the player's memory, to put back into the cartridge.
    const std::vector<uint8_t>& end_replay() {
        in_replay_ = false;
        return player_;
    }
    bool in_replay() const { return in_replay_; }

    static constexpr uint64_t kCheckIntervalNs = 500'000'000;

private:
    void report(const std::string& what);

    std::string path_;
    std::vector<uint8_t> file_;    // what the file holds
    std::vector<uint8_t> player_;  // the player's latest save memory, with the file's extra bytes
    bool writable_ = true;
    bool reported_ = false;
    bool in_replay_ = false;
    uint64_t next_check_ns_ = 0;
};
