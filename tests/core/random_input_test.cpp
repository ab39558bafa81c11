// Bounded random input for the loaders of user files: no crash, no sanitizer report.
#include <gtest/gtest.h>

#include <random>

#include "core/ini_file.h"
#include "core/rom_image.h"
#include "test_support.h"

namespace {

// Produces 0 to max_len characters drawn from alphabet, or arbitrary byte values when the alphabet
// is empty.
std::string random_bytes(std::mt19937& rng, size_t max_len, const std::string& alphabet) {
    std::uniform_int_distribution<size_t> len(0, max_len);
    std::string s(len(rng), '\0');
    for (char& c : s) {
        if (alphabet.empty()) c = static_cast<char>(rng() & 0xFF);
        else c = alphabet[rng() % alphabet.size()];
    }
    return s;
}

TEST(RandomInput, IniLoadAcceptsAnyBytes) {
    kqtest::TempDir dir;
    std::mt19937 rng(1234);
    const std::string ini_chars = "[]=;# \t\r\nabcAB01\xEF\xBB\xBF";
    for (int i = 0; i < 400; ++i) {
        // Odd rounds use characters with meaning in an INI file, so sections, keys and comments
        // actually form. Even rounds use arbitrary bytes.
        kqtest::write_file(dir.file("f.ini"), random_bytes(rng, 600, i % 2 ? ini_chars : ""));
        IniFile ini;
        // Loading must succeed for any content, and every value it keeps must already be trimmed.
        ASSERT_TRUE(ini.load(dir.file("f.ini")));
        for (const auto& [section, keys] : ini.sections())
            for (const auto& [key, value] : keys) {
                (void)ini.get_int(section, key, 0);
                EXPECT_EQ(value, trim_ini_text(value));
            }
        ASSERT_TRUE(ini.save(dir.file("out.ini")));
    }
}

TEST(RandomInput, RomHeaderParsesAnyBytes) {
    std::mt19937 rng(99);
    for (int i = 0; i < 2000; ++i) {
        const std::string bytes = random_bytes(rng, 400, "");
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        // Inputs shorter than 0xC0 bytes must throw. Longer ones must yield a title of at most 12
        // characters with no spaces.
        if (bytes.size() < 0xC0) {
            EXPECT_THROW(parse_rom_header(p, bytes.size()), std::runtime_error);
        } else {
            const RomHeaderInfo h = parse_rom_header(p, bytes.size());
            EXPECT_LE(h.title.size(), 12u);
            EXPECT_EQ(h.title.find(' '), std::string::npos);
        }
    }
}

}  // namespace
