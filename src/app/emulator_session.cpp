#include "app/emulator_session.h"

#include <stdexcept>

#include "backend/mgba_layer.h"

void EmulatorSession::CoreDeleter::operator()(mCore* core) const { kq_mgba_destroy(core); }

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
    probe_.attach(nullptr);
    core_.reset();
}

void EmulatorSession::switch_rom(const std::string& rom_path, const std::string& staged_patch) {
    // The new core boots first, so that a ROM that fails leaves the running game as it was.
    std::string patch;
    std::unique_ptr<mCore, CoreDeleter> core(boot_core(boot_, rom_path, staged_patch, &patch));
    if (!core) throw std::runtime_error("kq_mgba_create failed for new ROM: " + rom_path);
    release();
    bind(std::move(core), rom_path, std::move(patch));
}

void EmulatorSession::bind(std::unique_ptr<mCore, CoreDeleter> core, const std::string& rom_path,
                           std::string patch_path) {
    core_ = std::move(core);
    rom_path_ = rom_path;
    patch_path_ = std::move(patch_path);
    probe_.attach(core_.get());
}
