#pragma once
#include <cstddef>
#include <cstdint>

namespace kq {

// Read view of the emulated console's memory: OAM, EWRAM, IWRAM and the 16-bit I/O space.
class ProbeBackend {
public:
    virtual ~ProbeBackend() = default;
    // OAM and EWRAM are present (what pointer navigation needs).
    virtual bool available() = 0;
    // The 1,024 OAM bytes, or null.
    virtual const uint8_t* oam() = 0;
    // EWRAM from guest 0x02000000, or null with size 0.
    virtual const uint8_t* wram(size_t& size) = 0;
    // IWRAM from guest 0x03000000, or null with size 0.
    virtual const uint8_t* iwram(size_t& size) = 0;
    virtual uint32_t read16(uint32_t address) = 0;
    virtual void write8(uint32_t address, uint8_t value) = 0;
    virtual void write16(uint32_t address, uint16_t value) = 0;
};

}  // namespace kq
