/*
 * Checks sha1_hex against known SHA-1 digests, written as 40 uppercase hex characters, including
 * inputs sized around the block padding limits.
 */
#include "core/sha1.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Hashes the string's bytes as unsigned, with no terminator.
std::string sha1_of(const std::string& s) {
    return sha1_hex(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(Sha1, StandardVectors) {
    // A null pointer with length zero is accepted as the empty input.
    EXPECT_EQ(sha1_hex(nullptr, 0), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
    EXPECT_EQ(sha1_of("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(sha1_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983E441C3BD26EBAAE4AA1F95129E5E54670F1");
    // A million bytes spans many 64-byte blocks.
    EXPECT_EQ(sha1_of(std::string(1000000, 'a')), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F");
}

// Lengths around the padding boundaries: one or two final blocks.
TEST(Sha1, PaddingBoundaries) {
    struct Case { size_t length; const char* digest; };
    // 55 bytes leave room for the 0x80 byte and the 8-byte length in one 64-byte block. 56 does
    // not, so it needs a second block; 64, 65, 127 and 128 check the same limit one block later.
    const Case cases[] = {{55, "DDF57317EF34BFEE3B6DF83D359098930EB278BC"},
                          {56, "A0D492BB0FC889D0ECA3BC137066AB6F4F74F369"},
                          {63, "C55856749BEF509BDFE6BFEBFC7BF4E793E82132"},
                          {64, "BEDE92BE29C3874E1B54DDC77988D606FC857A8E"},
                          {65, "B05A80522B053D6DC7E0A517D0E70212C7DAD11F"},
                          {127, "34D5E582029E9B9B85B2FEBE31DA3DB7CDABAAEA"},
                          {128, "A09133E6730FFE899EFB70204CB5646CD5DC24EE"}};
    for (const Case& c : cases) {
        std::vector<uint8_t> data(c.length);
        // i*7+3 wraps modulo 256, giving varied bytes with no zero runs.
        for (size_t i = 0; i < c.length; ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
        EXPECT_EQ(sha1_hex(data.data(), data.size()), c.digest) << c.length << " bytes";
    }
}

}  // namespace
