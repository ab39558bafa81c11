#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/boot_core.h"
#include "backend/mgba_probe_backend.h"
#include "backend/state_save_type.h"
#include "core/cartridge_save.h"
#include "core/gba_keys.h"

struct mCore;

// The running emulator: the core handle, the video buffer it draws into, the probe over it, the
// boot context every boot of the run shares and the save file of the ROM the player chose. The
// core is released in one place, release(), whatever way the run ends; its save memory goes to
// the save file first.
class EmulatorSession {
public:
    // Boots `rom_path`; throws std::runtime_error("kq_mgba_create failed for ROM: <path>") when
    // no core results, and lets the boot's own errors through.
    EmulatorSession(SettingsStore settings, std::string explicit_ips_path, const std::string& rom_path);
    ~EmulatorSession();
    EmulatorSession(const EmulatorSession&) = delete;
    EmulatorSession& operator=(const EmulatorSession&) = delete;

    // Boots `rom_path` (with `staged_patch` when no explicit patch is set, see boot_core) on the
    // same video buffer and probe, then releases the previous core and blacks the buffer out for
    // the new game's first frame. When the boot fails
    // (std::runtime_error "kq_mgba_create failed for new ROM: <path>", or the boot's own error)
    // the running core stays as it was.
    void switch_rom(const std::string& rom_path, const std::string& staged_patch = {});
    // Writes the save memory to the save file and releases the core now (the end of a run);
    // later calls and the destructor do nothing.
    void release();

    // The save file follows the cartridge's save memory: at most every half second of `now_ns`.
    void keep_save_memory(uint64_t now_ns);
    // A replay's power-on: the player's memory goes to the save file, the cartridge gets an empty
    // save memory and the file is left alone until end_replay_save_memory().
    void begin_replay_save_memory();
    // The replay ended: the player's memory is back in the cartridge. Nothing outside a replay.
    void end_replay_save_memory();
    // From a replay's power-on until end_replay_save_memory(): the cartridge holds the replay's memory.
    bool in_replay() const { return save_.in_replay(); }

    // Runs one frame of the game with `keys`; the frame where the game first uses its save
    // memory makes the cartridge's save chip known.
    void run_frame(GbaKeys keys);
    // The running ROM image's own save chip (state_save_type.h numbering), -1 while not known.
    int cartridge_chip() const { return chip_.known(); }

    mCore* core() const { return core_.get(); }
    kq::MgbaProbeBackend& probe() { return probe_; }
    const std::vector<uint32_t>& video() const { return video_; }
    const std::string& rom_path() const { return rom_path_; }
    // The patch the running core was booted with; empty when it runs unpatched.
    const std::string& patch_path() const { return patch_path_; }

    static constexpr size_t kPixelCount = 240 * 160;

private:
    struct CoreDeleter {
        void operator()(mCore* core) const;
    };
    void bind(std::unique_ptr<mCore, CoreDeleter> core, const std::string& rom_path, std::string patch_path);
    // Hands the cartridge's save memory to the save file (not during a replay).
    void store_save_memory();

    std::vector<uint32_t> video_ = std::vector<uint32_t>(kPixelCount, 0);
    BootContext boot_;
    std::unique_ptr<mCore, CoreDeleter> core_;
    kq::MgbaProbeBackend probe_;
    std::string rom_path_;
    std::string patch_path_;
    CartridgeSave save_{""};
    CartridgeChip chip_;
};
