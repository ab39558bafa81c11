/*
 * Validates and applies IPS patches with one walker used in two ways: given a ROM pointer it
 * writes each record as it goes, and given null it only runs the checks. Each record is a 3-byte
 * big-endian offset and a 2-byte size. A nonzero size is followed by that many data bytes; a size
 * of 0 is followed by a 2-byte run length and one fill byte. Every write is bounds-checked against
 * the ROM size, which is never changed.
 */
#include "core/ips_patch.h"

#include <cstdio>
#include <cstring>

namespace {

uint32_t be24(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }
uint32_t be16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }

// Walks the records against a ROM of `rom_size` bytes, writing them into `rom` unless it is null.
bool walk_ips_patch(uint8_t* rom, size_t rom_size, const std::vector<uint8_t>& patch, std::string& error) {
    if (patch.size() < 5 || std::memcmp(patch.data(), "PATCH", 5) != 0) {
        error = "not an IPS patch (missing PATCH header)";
        return false;
    }
    // A header alone fails here, and a header followed directly by EOF fails below, because zero
    // records have been applied.
    if (patch.size() == 5) {
        error = "patch contains no records";
        return false;
    }
    const uint8_t* p = patch.data();
    const size_t end = patch.size();
    size_t pos = 5;
    size_t applied = 0;
    for (;;) {
        const size_t remaining = end - pos;
        if (remaining >= 3 && std::memcmp(p + pos, "EOF", 3) == 0) {
            if (applied > 0) return true;
            error = "patch contains no records";
            return false;
        }
        if (remaining < 5) {
            error = "patch truncated mid-record";
            return false;
        }
        const uint32_t offset = be24(p + pos);
        const uint32_t size = be16(p + pos + 3);
        if (size != 0) {
            // remaining is at least 5 at this point, so the subtraction cannot wrap.
            if (remaining - 5 < size) {
                error = "patch truncated mid-record";
                return false;
            }
            // The sum is taken in 64 bits. A record may end exactly at rom_size but not beyond it.
            if (static_cast<uint64_t>(offset) + size > rom_size) {
                char message[96];
                std::snprintf(message, sizeof message,
                              "record at 0x%06X length %u runs past the end of the ROM (wrong ROM revision?)",
                              static_cast<unsigned>(offset), static_cast<unsigned>(size));
                error = message;
                return false;
            }
            if (rom != nullptr) std::memcpy(rom + offset, p + pos + 5, size);
            // Worked example: a record with size 3 advances pos by 5 header bytes plus 3 data
            // bytes, 8 in all.
            pos += 5 + size;
        } else {
            if (remaining < 8) {
                error = "patch truncated mid-record";
                return false;
            }
            const uint32_t run = be16(p + pos + 5);
            if (static_cast<uint64_t>(offset) + run > rom_size) {
                char message[96];
                std::snprintf(message, sizeof message,
                              "RLE record at 0x%06X runs past the end of the ROM (wrong ROM revision?)",
                              static_cast<unsigned>(offset));
                error = message;
                return false;
            }
            // A run of 0 passes the bounds check and writes nothing, but it still counts as an
            // applied record.
            if (rom != nullptr && run > 0) std::memset(rom + offset, p[pos + 7], run);
            pos += 8;
        }
        ++applied;
        // Reaching the exact end of the data without an EOF marker also ends the walk
        // successfully. Bytes after an EOF marker are never read.
        if (pos == end) return true;
    }
}

}  // namespace

bool apply_ips_patch(std::vector<uint8_t>& rom, const std::vector<uint8_t>& patch, std::string& error) {
    return walk_ips_patch(rom.data(), rom.size(), patch, error);
}

bool check_ips_patch(size_t rom_size, const std::vector<uint8_t>& patch, std::string& error) {
    return walk_ips_patch(nullptr, rom_size, patch, error);
}
