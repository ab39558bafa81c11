/*
 * Backs kq::ProbeBackend with in-memory buffers the test can fill and inspect: three byte vectors
 * for OAM and the two RAM areas, and a map for 16-bit I/O registers. Writes land only in the RAM
 * vectors, never in the I/O map, so read16 returns only what a test put into io directly.
 */
#pragma once
#include <map>
#include <vector>

#include "backend/probe_backend.h"

namespace kqtest {

// Console memory held in plain vectors; I/O registers in a map.
struct FakeProbe : kq::ProbeBackend {
    // OAM is 1 KiB, the wide RAM 256 KiB and the internal RAM 32 KiB, all zeroed at construction.
    std::vector<uint8_t> oam_bytes = std::vector<uint8_t>(1024);
    std::vector<uint8_t> ewram = std::vector<uint8_t>(256 * 1024);
    std::vector<uint8_t> iwram_bytes = std::vector<uint8_t>(32 * 1024);
    std::map<uint32_t, uint16_t> io;
    bool has_oam = true, has_wram = true, has_iwram = true;

    // Availability ignores has_iwram, so the probe can report available while iwram returns null.
    bool available() override { return has_oam && has_wram; }
    const uint8_t* oam() override { return has_oam ? oam_bytes.data() : nullptr; }
    const uint8_t* wram(size_t& size) override {
        size = has_wram ? ewram.size() : 0;
        return has_wram ? ewram.data() : nullptr;
    }
    const uint8_t* iwram(size_t& size) override {
        size = has_iwram ? iwram_bytes.size() : 0;
        return has_iwram ? iwram_bytes.data() : nullptr;
    }
    uint32_t read16(uint32_t address) override {
        const auto it = io.find(address);
        // Registers never set read as 0.
        return it == io.end() ? 0 : it->second;
    }
    void write8(uint32_t address, uint8_t value) override { ram(address) = value; }
    // Little-endian: the low byte goes to address and the high byte to address + 1.
    void write16(uint32_t address, uint16_t value) override {
        ram(address) = static_cast<uint8_t>(value);
        ram(address + 1) = static_cast<uint8_t>(value >> 8);
    }
    // Addresses from 0x03000000 index iwram_bytes and all others index ewram from 0x02000000; at()
    // throws std::out_of_range when the offset falls outside the vector.
    uint8_t& ram(uint32_t address) {
        if (address >= 0x03000000) return iwram_bytes.at(address - 0x03000000);
        return ewram.at(address - 0x02000000);
    }
    void put16(uint32_t address, uint16_t value) { write16(address, value); }
};

}  // namespace kqtest
