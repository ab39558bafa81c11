/*
 * Implements the guest bus over NativeMemory's byte arrays. decode turns an address into a region,
 * backing array and offset using each region's mirror mask. read and write then apply region rules
 * before little-endian access through load_le and store_le, and fits rejects unbacked or
 * out-of-range accesses. ROM is read from an optional external view that wraps by its size. Writes
 * model a few side effects: interrupt-flag acknowledgement, byte writes to palette and VRAM,
 * dropped OAM bytes, and a flash ID mode that read consults. The constructor seeds the BIOS image
 * and two IO registers.
 */
#include "recomp/native_memory.h"

#include <cstddef>

namespace {

enum class Region { Bios, Ewram, Iwram, Io, Palette, Vram, Oam, Rom, Backup, None };

struct Location {
    Region region = Region::None;
    uint8_t* base = nullptr;  // null for the ROM view and unmapped addresses
    // Size of the backing array in bytes, which fits compares against. It stays 0 for ROM and
    // unmapped addresses.
    uint32_t size = 0;
    uint32_t offset = 0;
};

template <size_t N>
Location in(Region region, std::array<uint8_t, N>& bytes, uint32_t offset) {
    return Location{region, bytes.data(), static_cast<uint32_t>(N), offset};
}

// The top byte picks the region, and each mask mirrors the region across its range. For example,
// 0x0203FFFF and 0x0207FFFF both decode to EWRAM offset 0x3FFFF.
Location decode(NativeMemory& m, uint32_t address) {
    switch (address >> 24) {
    case 0x00:
    case 0x01: return in(Region::Bios, m.bios, address & 0x3FFF);
    case 0x02: return in(Region::Ewram, m.ewram, address & 0x3FFFF);
    case 0x03: return in(Region::Iwram, m.iwram, address & 0x7FFF);
    case 0x04: return in(Region::Io, m.io, address & 0x3FF);
    case 0x05: return in(Region::Palette, m.palette, address & 0x3FF);
    case 0x06: {
        uint32_t o = address & 0x1FFFF;
        // VRAM is 96 KiB inside a 128 KiB window, so offsets from 0x18000 up fold back by 0x8000.
        // For example, 0x06018004 maps to offset 0x10004.
        if (o >= 0x18000) o -= 0x8000;
        return in(Region::Vram, m.vram, o);
    }
    case 0x07: return in(Region::Oam, m.oam, address & 0x3FF);
    case 0x08: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
        // The ROM offset is not masked here, because read_rom wraps it by the actual ROM size.
        return Location{Region::Rom, nullptr, 0, address - 0x08000000u};
    case 0x0E:
    case 0x0F: return in(Region::Backup, m.backup, address & 0xFFFF);
    default: return Location{};
    }
}

bool fits(const Location& at, uint32_t width) {
    // The sum is taken in 64 bits so it cannot wrap. For example, IWRAM offset 0x7FFE with width 4
    // gives 0x8002, which is greater than 0x8000, so a read returns 0 and a write is dropped.
    return at.base != nullptr && static_cast<uint64_t>(at.offset) + width <= at.size;
}

uint32_t load_le(const uint8_t* p, uint32_t width) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
    return value;
}

void store_le(uint8_t* p, uint32_t width, uint32_t value) {
    for (uint32_t i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t read_rom(const NativeMemory& m, uint32_t o, uint32_t width) {
    if (m.rom == nullptr || m.rom_size == 0) return 0;
    // An offset past the end wraps by the ROM size. For example, with rom_size 0x400000, offset
    // 0x500000 reads 0x100000. A read that still straddles the end returns 0.
    if (o >= m.rom_size) o = static_cast<uint32_t>(o % m.rom_size);
    if (static_cast<uint64_t>(o) + width > m.rom_size) return 0;
    return load_le(m.rom + o, width);
}

uint32_t read(NativeMemory& m, uint32_t address, uint32_t width) {
    const Location at = decode(m, address);
    if (at.region == Region::Rom) return read_rom(m, at.offset, width);
    // While ID mode is on, offset 0 reads 0xC2 as a byte and 0x09C2 as a halfword, and offset 1
    // reads 0x09 as a byte. Other offsets and widths fall through to the stored bytes.
    if (at.region == Region::Backup && m.flash_id_mode) {
        if (at.offset == 0) return width == 1 ? 0xC2u : 0x09C2u;
        if (at.offset == 1 && width == 1) return 0x09u;
    }
    if (!fits(at, width)) return 0;
    return load_le(at.base + at.offset, width);
}

void write(NativeMemory& m, uint32_t address, uint32_t width, uint32_t value) {
    const Location at = decode(m, address);
    switch (at.region) {
    case Region::Bios:
    case Region::Rom:
    case Region::None: return;
    case Region::Io:
        // A halfword write here clears the flag bits that are set in value. For example, flags
        // 0x0005 written with 0x0001 become 0x0004. Other widths at this address are stored
        // plainly.
        if (width == 2 && address == 0x04000202) {
            const uint16_t flags = static_cast<uint16_t>(load_le(&m.io[0x202], 2) & ~value);
            store_le(&m.io[0x202], 2, flags);
            return;
        }
        // A word write stores its low half at 0x200 as given and uses its high half to clear flags
        // at 0x202, like the halfword case.
        if (width == 4 && address == 0x04000200) {
            store_le(&m.io[0x200], 2, value & 0xFFFF);
            const uint16_t flags = static_cast<uint16_t>(load_le(&m.io[0x202], 2) & ~(value >> 16));
            store_le(&m.io[0x202], 2, flags);
            return;
        }
        break;
    case Region::Palette:
    case Region::Vram:
        if (width == 1) {  // a byte lands in both bytes of its halfword
            // The offset's low bit is dropped and set, so a byte 0xAB written at offset 5 lands at
            // offsets 4 and 5.
            at.base[at.offset & ~1u] = static_cast<uint8_t>(value);
            at.base[at.offset | 1u] = static_cast<uint8_t>(value);
            return;
        }
        break;
    case Region::Oam:
        if (width == 1) return;
        break;
    case Region::Backup:
        if (width == 1) {
            // Writing 0x90 at offset 0x5555 enters ID mode, and 0xF0 at any offset leaves it. In
            // both cases the byte is still stored below.
            if (value == 0x90 && at.offset == 0x5555) {
                m.flash_id_mode = true;
            } else if (value == 0xF0) {
                m.flash_id_mode = false;
            }
        }
        break;
    case Region::Ewram:
    case Region::Iwram: break;
    }
    // Each case that did not return reaches this point, so only backed, in-range accesses are
    // stored.
    if (!fits(at, width)) return;
    store_le(at.base + at.offset, width, value);
}

}  // namespace

NativeMemory::NativeMemory() {
    // Every halfword of the BIOS image starts as that instruction, and then the vector and stub
    // overwrite their parts.
    for (size_t i = 0; i < bios.size(); i += 2) {
        bios[i] = 0x70;  // bx lr
        bios[i + 1] = 0x47;
    }
    store_le(&bios[0x18], 4, 0xEA000042);  // IRQ vector: b 0x128
    static constexpr uint32_t kIrqStub[] = {
        0xE92D500F, 0xE3A0C301, 0xE28CCC02, 0xE59C0000, 0xE0001820, 0xE1CC10B2,
        0xE3A02403, 0xE2822C7F, 0xE59230F8, 0xE1833001, 0xE58230F8, 0xE59200FC,
        0xE3500000, 0x11A0E00F, 0x112FFF10, 0xE8BD500F, 0xE25EF004,
    };
    // The 17 stub words are written from 0x128 up to 0x16C, which is the target of the vector
    // branch.
    for (size_t i = 0; i < std::size(kIrqStub); ++i) store_le(&bios[0x128 + 4 * i], 4, kIrqStub[i]);
    store_le(&io[0x084], 2, 0x0080);  // SOUNDCNT_X: master enable
    store_le(&io[0x130], 2, 0x03FF);  // KEYINPUT: no key pressed
}

uint32_t native_read32(NativeMemory& memory, uint32_t address) { return read(memory, address, 4); }
uint16_t native_read16(NativeMemory& memory, uint32_t address) {
    // read returns at most width bytes, so the narrowing casts lose nothing.
    return static_cast<uint16_t>(read(memory, address, 2));
}
uint8_t native_read8(NativeMemory& memory, uint32_t address) {
    return static_cast<uint8_t>(read(memory, address, 1));
}
void native_write8(NativeMemory& memory, uint32_t address, uint8_t value) { write(memory, address, 1, value); }
void native_write16(NativeMemory& memory, uint32_t address, uint16_t value) { write(memory, address, 2, value); }
void native_write32(NativeMemory& memory, uint32_t address, uint32_t value) { write(memory, address, 4, value); }
