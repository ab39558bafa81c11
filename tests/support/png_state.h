// PNG state files as the library writes them with a screenshot, and their chunks, for tests that
// damage them.
#pragma once
#include <cstdint>
#include <string>

#include <zlib.h>

#include "backend/mgba_compat.h"

#include <mgba/core/core.h>
#include <mgba/core/serialize.h>
#include <mgba-util/vfs.h>

namespace kqtest {

// The running core's state as a PNG image with `flags` (SAVESTATE_SAVEDATA or 0); empty when the
// library did not write it.
inline std::string library_png_state(mCore* core, int flags) {
    VFile* memory = VFileMemChunk(nullptr, 0);
    std::string bytes;
    if (memory == nullptr) return bytes;
    if (mCoreSaveStateNamed(core, memory, SAVESTATE_SCREENSHOT | flags)) {
        bytes.resize(static_cast<size_t>(memory->size(memory)));
        memory->seek(memory, 0, SEEK_SET);
        if (memory->read(memory, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) bytes.clear();
    }
    memory->close(memory);
    return bytes;
}

inline uint32_t png_be32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

inline std::string png_be32_bytes(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (24 - 8 * i));
    return bytes;
}

// Where the first chunk of `type` starts (its length field), or npos.
inline size_t find_png_chunk(const std::string& png, const char* type) {
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + png_be32(png, at)) {
        if (png.compare(at + 4, 4, type) == 0) return at;
    }
    return std::string::npos;
}

inline std::string png_chunk_data(const std::string& png, size_t at) { return png.substr(at + 8, png_be32(png, at)); }

// Puts the CRC of the chunk at `at` right.
inline void fix_png_chunk_crc(std::string& png, size_t at) {
    const size_t length = png_be32(png, at);
    const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4));
    png.replace(at + 8 + length, 4, png_be32_bytes(crc));
}

// The chunk at `at` with `data` in place of its own, its CRC right.
inline void replace_png_chunk_data(std::string& png, size_t at, const std::string& data) {
    const std::string type = png.substr(at + 4, 4);
    png.replace(at, 12 + png_be32(png, at),
                png_be32_bytes(static_cast<uint32_t>(data.size())) + type + data + std::string(4, '\0'));
    fix_png_chunk_crc(png, at);
}

// Puts a chunk of `type` holding `data`, its CRC right, at `at` (where a chunk starts).
inline void insert_png_chunk(std::string& png, size_t at, const char* type, const std::string& data) {
    png.insert(at, png_be32_bytes(static_cast<uint32_t>(data.size())) + type + data + std::string(4, '\0'));
    fix_png_chunk_crc(png, at);
}

}  // namespace kqtest
