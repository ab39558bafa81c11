/*
 * Writes one text line for each sprite whose position changed since the previous update, keeping
 * the last decoded 128 OAM entries in previous_. Any write failure prints one stderr line, closes
 * the file and turns the log off, so later updates return at once. Closing flushes first, so a
 * failed final write is still reported.
 */
#include "app/oam_movement_log.h"

#include <cerrno>
#include <cstring>

#include "backend/probe_backend.h"
#include "core/console.h"
#include "platform/stream_file.h"

namespace {
constexpr char kHeader[] = "# frame keys index dx dy x y tile palette\n";
}

OamMovementLog::~OamMovementLog() { close(); }

void OamMovementLog::open(const std::string& path) {
    // Closing first lets open be called on a log that is already open without leaving the earlier
    // file open.
    close();
    path_ = path;
    std::string error;
    file_ = kqp::create_stream_file(path, error);
    if (file_ == nullptr) {
        kq::err_linef("OAM log: cannot create %s (%s)", path.c_str(), error.c_str());
        return;
    }
    // sizeof counts the terminating NUL, hence the -1.
    write(kHeader, static_cast<int>(sizeof kHeader - 1));
}

bool OamMovementLog::usable(const OamSprite& s) { return s.y < 160 && s.visible && s.x >= -63 && s.x <= 239; }

void OamMovementLog::update(kq::ProbeBackend& probe, uint64_t frame_counter, GbaKeys keys) {
    if (file_ == nullptr) return;
    const uint8_t* oam = probe.oam();
    if (oam == nullptr) return;
    for (int32_t index = 0; index < 128; ++index) {
        const OamSprite current = decode_oam_entry(oam, index);
        OamSprite& previous = previous_[static_cast<size_t>(index)];
        // Both the old and the new entry must be usable, so a sprite that appears, vanishes or
        // leaves the drawable range logs nothing.
        if (usable(current) && usable(previous) && (current.x != previous.x || current.y != previous.y)) {
            char line[128];
            const int n = std::snprintf(line, sizeof line, "%llu %u %d %d %d %d %d %d %d\n",
                                        static_cast<unsigned long long>(frame_counter), static_cast<unsigned>(keys),
                                        index, current.x - previous.x, current.y - previous.y, current.x, current.y,
                                        current.tile, current.palette);
            // On a failed write the log is already closed, so the entries after this one are not
            // compared and previous_ is not updated for them.
            if (!write(line, n)) return;
        }
        // previous_ is updated for every entry, moved or not, so each line gives the movement
        // since the last pass.
        previous = current;
    }
}

bool OamMovementLog::write(const char* text, int length) {
    if (std::fwrite(text, 1, static_cast<size_t>(length), file_) == static_cast<size_t>(length)) return true;
    fail("write");
    return false;
}

void OamMovementLog::fail(const char* what) {
    kq::err_linef("OAM log: %s to %s failed (%s); log stopped", what, path_.c_str(), std::strerror(errno));
    std::fclose(file_);
    file_ = nullptr;
}

void OamMovementLog::close() {
    if (file_ == nullptr) return;
    // errno is cleared so that the message printed for this flush or close reflects that call.
    errno = 0;
    // The ferror check also catches an error flag left by earlier buffered output, not only a
    // failure in this flush.
    const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    if (!flushed) {
        fail("final write");
        return;
    }
    if (std::fclose(file_) != 0) kq::err_linef("OAM log: closing %s failed (%s)", path_.c_str(), std::strerror(errno));
    file_ = nullptr;
}
