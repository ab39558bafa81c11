/*
 * Computes a SHA-1 digest in one pass over a span in memory. Whole 64-byte blocks go straight
 * through the compression function. The leftover bytes are then padded in a local buffer and
 * compressed as one or two final blocks, and the five state words are printed as hex.
 */
#include "core/sha1.h"

#include <array>
#include <cstring>

namespace {

// Called only with n of 1, 5 and 30, so neither shift is ever by 32.
uint32_t rol(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void compress(std::array<uint32_t, 5>& h, const uint8_t* block) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 |
               uint32_t(block[4 * i + 2]) << 8 | uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) { f = (b & c) | (~b & d); k = 0x5A827999; }
        else if (i < 40) { f = b ^ c ^ d; k = 0x6ED9EBA1; }
        else if (i < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8F1BBCDC; }
        else { f = b ^ c ^ d; k = 0xCA62C1D6; }
        const uint32_t t = rol(a, 5) + f + e + k + w[i];
        e = d; d = c; c = rol(b, 30); b = a; a = t;
    }
    h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e;
}

}  // namespace

std::string sha1_hex(const uint8_t* data, size_t size) {
    std::array<uint32_t, 5> h{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    size_t offset = 0;
    // The test size - offset >= 64 cannot overflow the way offset + 64 could near the top of
    // size_t.
    for (; size - offset >= 64; offset += 64) compress(h, data + offset);

    // Tail: remaining bytes, 0x80, zeros to 56 mod 64, then the bit length (big-endian).
    uint8_t tail[128] = {};
    const size_t rest = size - offset;
    if (rest) std::memcpy(tail, data + offset, rest);
    tail[rest] = 0x80;
    // Padding needs 9 bytes after the data. 55 leftover bytes still fit in one 64-byte block, but
    // 56 or more spill into a second block, giving 128.
    const size_t tail_len = rest < 56 ? 64 : 128;
    const uint64_t bits = uint64_t(size) * 8;
    for (int i = 0; i < 8; ++i) tail[tail_len - 1 - i] = uint8_t(bits >> (8 * i));
    compress(h, tail);
    if (tail_len == 128) compress(h, tail + 64);

    static const char digits[] = "0123456789ABCDEF";
    std::string out(40, '0');
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 8; ++j) out[size_t(i * 8 + j)] = digits[(h[size_t(i)] >> (28 - 4 * j)) & 0xF];
    return out;
}
