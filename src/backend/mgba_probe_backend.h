#pragma once
#include <cstddef>
#include <cstdint>

#include "backend/probe_backend.h"

struct mCore;

namespace kq {

// The probe over a live core: memory blocks looked up lazily once per attachment.
class MgbaProbeBackend : public ProbeBackend {
public:
    // Binds to a core (not owned; null detaches) and forgets the previous lookup.
    void attach(mCore* new_core);
    // Looks the "oam", "wram" and "iwram" blocks up once a core is attached.
    void resolve();

    bool available() override;
    const uint8_t* oam() override;
    const uint8_t* wram(size_t& size) override;
    const uint8_t* iwram(size_t& size) override;
    uint32_t read16(uint32_t address) override;
    void write8(uint32_t address, uint8_t value) override;
    void write16(uint32_t address, uint16_t value) override;

    static constexpr size_t kOamSize = 1024;

private:
    mCore* core_ = nullptr;
    bool resolved_ = false;
    const uint8_t* oam_ = nullptr;
    const uint8_t* wram_ = nullptr;
    size_t wram_size_ = 0;
    const uint8_t* iwram_ = nullptr;
    size_t iwram_size_ = 0;
};

}  // namespace kq
