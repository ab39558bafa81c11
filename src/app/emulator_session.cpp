/*
 * Holds one emulator core at a time together with its save file. The constructor and switch_rom
 * both boot through boot_core with the shared boot context, and bind then attaches the probe, the
 * save-chip tracker and the save file to the new core. Save memory flows from the cartridge to the
 * save file only through store_save_memory, which release, the periodic keep and a replay's
 * power-on all call. It is skipped while a replay holds the cartridge. run_frame watches for save
 * writes only until the chip is known.
 */
#include "app/emulator_session.h"

#include <algorithm>
#include <stdexcept>

#include "backend/mgba_layer.h"

void EmulatorSession::CoreDeleter::operator()(mCore* core) const { kq_mgba_destroy(core); }

// boot_ is filled in before boot_core receives it; a first boot is given no staged patch.
EmulatorSession::EmulatorSession(SettingsStore settings, std::string explicit_ips_path, const std::string& rom_path) {
    boot_.explicit_ips_path = std::move(explicit_ips_path);
    boot_.video_buffer = &video_;
    boot_.settings = std::move(settings);
    std::string patch;
    std::unique_ptr<mCore, CoreDeleter> core(boot_core(boot_, rom_path, {}, &patch));
    if (!core) throw std::runtime_error("kq_mgba_create failed for ROM: " + rom_path);
    bind(std::move(core), rom_path, std::move(patch));
}

EmulatorSession::~EmulatorSession() { release(); }

void EmulatorSession::release() {
    // The save memory is read from the live core, so it is stored before the probe is detached and
    // the core freed. Once core_ is null, store_save_memory returns at once, so a second release
    // stores nothing more.
    store_save_memory();
    probe_.attach(nullptr);
    core_.reset();
}

void EmulatorSession::switch_rom(const std::string& rom_path, const std::string& staged_patch) {
    // The new core boots first, so that a ROM that fails leaves the running game as it was.
    std::string patch;
    std::unique_ptr<mCore, CoreDeleter> core(boot_core(boot_, rom_path, staged_patch, &patch));
    if (!core) throw std::runtime_error("kq_mgba_create failed for new ROM: " + rom_path);
    // Runs only after the new core booted, so the old core's save memory reaches the old ROM's
    // save file before bind replaces save_.
    release();
    // A smaller picture (a Game Boy's) never draws the rest of the buffer: black there, not the old game.
    std::fill(video_.begin(), video_.end(), 0u);
    bind(std::move(core), rom_path, std::move(patch));
}

void EmulatorSession::bind(std::unique_ptr<mCore, CoreDeleter> core, const std::string& rom_path,
                           std::string patch_path) {
    core_ = std::move(core);
    rom_path_ = rom_path;
    patch_path_ = std::move(patch_path);
    probe_.attach(core_.get());
    // The chip tracker starts over from the save type the new core reports.
    chip_ = CartridgeChip(kq_mgba_save_type(core_.get()));
    // The save file of the ROM the player chose, also when a patched copy booted.
    save_ = CartridgeSave(save_file_path(rom_path));
    const std::vector<uint8_t>& saved = save_.load();
    // An empty save file leaves the core's save memory as it booted.
    if (!saved.empty()) kq_mgba_load_save_memory(core_.get(), saved.data(), saved.size());
}

void EmulatorSession::run_frame(GbaKeys keys) {
    // With the chip known, frames run without any save bookkeeping.
    if (chip_.known() != kSaveTypeUnknown) {
        kq_mgba_run_frame(core(), keys);
        return;
    }
    // The save type before and after the frame, and whether the write mark moved, let chip_ settle
    // which chip the game really uses.
    const int before = kq_mgba_save_type(core());
    const SaveWriteMark marked = kq_mgba_save_write_mark(core());
    kq_mgba_run_frame(core(), keys);
    const bool saved = kq_mgba_save_written(marked, kq_mgba_save_write_mark(core()));
    chip_.frame_ran(before, kq_mgba_save_type(core()), saved);
}

void EmulatorSession::store_save_memory() {
    // No core (after release) or a running replay: the player's file must not receive the replay's
    // memory.
    if (!core_ || save_.in_replay()) return;
    std::vector<uint8_t> memory;
    if (kq_mgba_read_save_memory(core_.get(), memory)) save_.store(memory);
}

void EmulatorSession::keep_save_memory(uint64_t now_ns) {
    // During a replay nothing is stored, whatever the half-second check would say.
    if (!save_.in_replay() && save_.check_due(now_ns)) store_save_memory();
}

void EmulatorSession::begin_replay_save_memory() {
    store_save_memory();
    // Set only after the player's memory went to the file, so that store is not skipped.
    save_.begin_replay();
    // A null, zero-length load gives the cartridge an empty save memory.
    kq_mgba_load_save_memory(core(), nullptr, 0);
}

void EmulatorSession::end_replay_save_memory() {
    // end_replay returns the player's memory, which goes back into the cartridge.
    if (!save_.in_replay()) return;
    const std::vector<uint8_t>& player = save_.end_replay();
    kq_mgba_load_save_memory(core(), player.data(), player.size());
}
