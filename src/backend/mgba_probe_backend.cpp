/*
 * Gives the probe a live mGBA core: pointers to its OAM, WRAM and IWRAM blocks, fetched through
 * the layer on the first accessor call after each attach and kept until the next attach, and
 * 16-bit reads and 8/16-bit writes passed to the layer. Every block accessor calls resolve first.
 * Without a core, resolve does nothing, read16 gives 0 and writes are dropped.
 */
#include "backend/mgba_probe_backend.h"

#include "core/console.h"

#include "backend/mgba_layer.h"

namespace kq {

void MgbaProbeBackend::attach(mCore* new_core) {
    core_ = new_core;
    // Drops the old core's pointers so the next accessor looks the blocks up in the new one.
    resolved_ = false;
    oam_ = nullptr;
    wram_ = nullptr;
    wram_size_ = 0;
    iwram_ = nullptr;
    iwram_size_ = 0;
}

void MgbaProbeBackend::resolve() {
    if (resolved_ || core_ == nullptr) return;
    // Set before the lookups, so a missing block is not looked up again and the line below prints
    // once per attachment.
    resolved_ = true;

    size_t size = 0;
    void* block = kq_mgba_memory_block(core_, "oam", &size);
    if (block != nullptr && size >= kOamSize) oam_ = static_cast<const uint8_t*>(block);

    block = kq_mgba_memory_block(core_, "wram", &size);
    if (block != nullptr && size != 0) {
        wram_ = static_cast<const uint8_t*>(block);
        wram_size_ = size;
    }

    block = kq_mgba_memory_block(core_, "iwram", &size);
    if (block != nullptr && size != 0) {
        iwram_ = static_cast<const uint8_t*>(block);
        iwram_size_ = size;
    }

    if (oam_ == nullptr || wram_ == nullptr) {
        kq::err_linef("[probe] mGBA memory blocks unavailable (oam=%d, wram=%d); pointer navigation disabled",
                      oam_ != nullptr ? 1 : 0, wram_ != nullptr ? 1 : 0);
    }
}

bool MgbaProbeBackend::available() {
    resolve();
    return oam_ != nullptr && wram_ != nullptr;
}

const uint8_t* MgbaProbeBackend::oam() {
    resolve();
    return oam_;
}

const uint8_t* MgbaProbeBackend::wram(size_t& size) {
    resolve();
    size = wram_size_;
    return wram_;
}

const uint8_t* MgbaProbeBackend::iwram(size_t& size) {
    resolve();
    size = iwram_size_;
    return iwram_;
}

uint32_t MgbaProbeBackend::read16(uint32_t address) {
    return core_ != nullptr ? kq_mgba_read16(core_, address) : 0;
}

void MgbaProbeBackend::write8(uint32_t address, uint8_t value) {
    if (core_ != nullptr) kq_mgba_write8(core_, address, value);
}

void MgbaProbeBackend::write16(uint32_t address, uint16_t value) {
    if (core_ != nullptr) kq_mgba_write16(core_, address, value);
}

}  // namespace kq
