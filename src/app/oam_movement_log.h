#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "backend/oam_sprite.h"
#include "core/gba_keys.h"

namespace kq { class ProbeBackend; }

// Text log of the sprites that moved between passes: one record per moved OAM entry,
// "frame keys index dx dy x y tile palette".
class OamMovementLog {
public:
    OamMovementLog() = default;
    ~OamMovementLog();
    OamMovementLog(const OamMovementLog&) = delete;
    OamMovementLog& operator=(const OamMovementLog&) = delete;

    // Creates or empties the file and writes the header. A file that cannot be created gives one
    // line on stderr and leaves the log off; the run goes on.
    void open(const std::string& path);
    // Every pass while the log is open: compares all 128 entries with the previous pass's.
    // Without OAM bytes nothing changes.
    void update(kq::ProbeBackend& probe, uint64_t frame_counter, GbaKeys keys);
    // Flushes and closes; a failed final write is reported on stderr.
    void close();
    bool is_open() const { return file_ != nullptr; }

    // On screen and in the drawable range: y below 160, visible, x in -63..239.
    static bool usable(const OamSprite& sprite);

private:
    bool write(const char* text, int length);
    void fail(const char* what);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::array<OamSprite, 128> previous_{};
};
