// Bounded random [Input] sections in config.ini: no crash, sound bindings, stable round trip.
#include <gtest/gtest.h>

#include <random>

#include "core/ini_file.h"
#include "shell/input_bindings.h"
#include "test_support.h"

namespace {

// Returns one of three kinds of text: a fixed edge case, a decimal 32-bit integer of either sign,
// or up to 11 arbitrary bytes that may include NUL.
std::string random_value(std::mt19937& rng) {
    static const char* const samples[] = {"0", "-1", "8", "16", "65535", "65536", "69632", "2147483647",
                                          "-2147483648", "2147483648", "0x10", "FF", "", " 12 ", "+7", "--3",
                                          "1e3", "4294967295", "9999999999999999999999"};
    switch (rng() % 3) {
    case 0: return samples[rng() % std::size(samples)];
    case 1: return std::to_string(static_cast<int32_t>(rng()));
    default: {
        std::string s(rng() % 12, '\0');
        for (char& c : s) c = static_cast<char>(rng() % 256);
        return s;
    }
    }
}

TEST(InputRandom, LoadingAnyInputSectionGivesUsableBindings) {
    const char* const entries[] = {"controller_index", "mouse_enabled", "key_a",   "pad_a",     "key_b",
                                   "pad_b",            "key_select",    "pad_select", "key_start", "pad_start",
                                   "key_right",        "pad_right",     "key_left", "pad_left",  "key_up",
                                   "pad_up",           "key_down",      "pad_down", "key_r",     "pad_r",
                                   "key_l",            "pad_l",         "other"};
    kqtest::TempDir dir;
    // A fixed seed makes every round reproducible when a check fails.
    std::mt19937 rng(2104);
    for (int round = 0; round < 500; ++round) {
        // One round in four has a header missing its closing bracket; the file must still load.
        std::string text = rng() % 4 == 0 ? "[Input\n" : "[Input]\n";
        const int lines = static_cast<int>(rng() % 30);
        for (int i = 0; i < lines; ++i) {
            text += entries[rng() % std::size(entries)];
            // Occasional colon separators and CRLF line ends vary the syntax the reader has to
            // accept.
            text += rng() % 10 == 0 ? " : " : " = ";
            text += random_value(rng);
            text += rng() % 5 == 0 ? "\r\n" : "\n";
        }
        kqtest::write_file(dir.file("config.ini"), text);
        IniFile ini;
        ASSERT_TRUE(ini.load(dir.file("config.ini")));
        InputBindings b;
        b.load(ini);
        // Whatever the input, each row ends up with a positive key, and the Select row is never on
        // Backspace (8), the rewind key.
        for (const KeyBinding& k : b.keys) EXPECT_GT(k.virtual_key, 0);
        EXPECT_NE(b.keys[2].virtual_key, 8);

        // What was loaded survives a save and a fresh load unchanged.
        IniFile out;
        b.save(out);
        ASSERT_TRUE(out.save(dir.file("out.ini")));
        IniFile back;
        ASSERT_TRUE(back.load(dir.file("out.ini")));
        InputBindings again;
        again.load(back);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(again.keys[i].virtual_key, b.keys[i].virtual_key);
            // A pad mask of 0 is saved as 0 but loads back as the row's default, so that default
            // is what is expected; keys need no such case since they are always positive.
            const uint16_t want = b.keys[i].pad_mask != 0 ? b.keys[i].pad_mask : InputBindings().keys[i].pad_mask;
            EXPECT_EQ(again.keys[i].pad_mask, want);
        }
        // controller_index and mouse_enabled must come back exactly as loaded.
        EXPECT_EQ(again.controller_index, b.controller_index);
        EXPECT_EQ(again.mouse_enabled, b.mouse_enabled);
    }
}

}  // namespace
