/*
 * Keeps a ROM's .sav file in step with the cartridge. load reads the file once into file_. store
 * merges the cartridge memory with the file's trailing bytes into player_, and replaces the file
 * only when the two differ. Replay mode makes store a no-op, so end_replay can hand back the
 * player's memory untouched.
 */
#include "core/cartridge_save.h"

#include <filesystem>
#include <system_error>

#include "core/console.h"
#include "platform/file_io.h"

std::string save_file_path(const std::string& rom_path) {
    std::filesystem::path path(rom_path);
    path.replace_extension(".sav");
    // A ROM that is itself named *.sav must not be written over.
    if (path.string() == rom_path) return rom_path + ".sav";
    return path.string();
}

void CartridgeSave::report(const std::string& what) {
    if (reported_) return;
    reported_ = true;
    kq::err_line("Save file " + path_ + ": " + what);
}

const std::vector<uint8_t>& CartridgeSave::load() {
    file_.clear();
    std::error_code ec;
    const bool exists = std::filesystem::exists(path_, ec);
    // A missing file starts the cartridge empty. An error from exists() falls through to the read,
    // which reports it.
    if (!exists && !ec) {
        player_ = file_;
        return file_;
    }
    std::string error;
    if (!kqp::read_regular_file(path_, kMaxSaveFileSize, file_, error)) {
        writable_ = false;
        report("cannot be read (" + error + "); the game's saves are not written to it");
    }
    player_ = file_;
    return file_;
}

void CartridgeSave::store(const std::vector<uint8_t>& memory) {
    if (in_replay_) return;
    player_ = memory;
    // For example, a 131,076-byte file and 131,072 bytes of memory keep the file's last 4 bytes.
    if (file_.size() > memory.size()) player_.insert(player_.end(), file_.begin() + memory.size(), file_.end());
    if (!writable_ || player_ == file_) return;
    std::string error;
    if (!kqp::replace_file(path_, player_.data(), player_.size(), error)) {
        report("cannot be written (" + error + ")");
        return;
    }
    // file_ changes only after a successful write, so after a failure player_ still differs and
    // the next store tries again.
    file_ = player_;
}

bool CartridgeSave::check_due(uint64_t now_ns) {
    // next_check_ns_ starts at 0, so the first call is always due.
    if (now_ns < next_check_ns_) return false;
    next_check_ns_ = now_ns + kCheckIntervalNs;
    return true;
}
