/*
 * Tests how the Rewind and Randomize sections of an IniFile become settings: defaults, clamping of
 * out-of-range numbers, numbers read only up to the first non-digit, Randomize entries skipped
 * when they have no colon, and exceptions that name the file, key and text for entries that do
 * have a colon but hold a bad number.
 */
#include "app/loop_settings.h"

#include <gtest/gtest.h>

#include "core/ini_file.h"

namespace {

TEST(RewindSettings, DefaultsAndClamps) {
    struct Case {
        std::map<std::string, std::string> keys;
        bool enabled; int32_t interval, capacity, seconds, window;
    };
    // Interval is clamped to 5..120, capacity to 20..1200 and max_seconds to 1..300. The window
    // matches seconds × 59.7275 rounded down, for example 5 → 298.6 → 298 and 300 → 17918.
    const Case cases[] = {
        {{}, true, 20, 240, 5, 298},
        {{{"enabled", "0"}}, false, 20, 240, 5, 298},
        {{{"enabled", "yes"}}, true, 20, 240, 5, 298},  // no number: the default (on)
        {{{"enabled", "-3"}}, true, 20, 240, 5, 298},
        {{{"max_seconds", "1"}}, true, 20, 240, 1, 59},
        {{{"max_seconds", "500"}}, true, 20, 240, 300, 17918},
        {{{"max_seconds", "0"}}, true, 20, 240, 1, 59},
        {{{"snapshot_interval", "2"}, {"capacity", "5000"}}, true, 5, 1200, 5, 298},
        {{{"snapshot_interval", "999"}, {"capacity", "1"}}, true, 120, 20, 5, 298},
        {{{"snapshot_interval", "0x10"}}, true, 5, 240, 5, 298},  // reads as 0
    };
    for (const Case& c : cases) {
        IniFile ini;
        // Each case starts from an empty IniFile, so any key a case leaves out keeps its default.
        for (const auto& [k, v] : c.keys) ini.set("Rewind", k, v);
        const RewindSettings s = read_rewind_settings(ini);
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        EXPECT_EQ(s.enabled, c.enabled);
        EXPECT_EQ(s.snapshot_interval, c.interval);
        EXPECT_EQ(s.capacity, c.capacity);
        EXPECT_EQ(s.max_seconds, c.seconds);
        EXPECT_EQ(s.window_frames(), c.window);
    }
}

TEST(RandomizeSettings, EntriesInKeyOrder) {
    IniFile ini;
    // 33554432 is 0x02000000, and the value 300 is kept as a byte, 44.
    ini.set("Randomize", "write1", "33554432:300");
    ini.set("Randomize", "write2", "no colon here");
    // Parsing stops at the "x", leaving address 0.
    ini.set("Randomize", "write3", "0x02000000:1");
    // Leading space and a plus sign are accepted, and the trailing junk is ignored.
    ini.set("Randomize", "write64", " +50331648: 7junk");
    ini.set("Randomize", "write65", "1:1");  // beyond the last key
    const RandomizeSettings s = read_randomize_settings(ini);
    // apply_frame was never set, so it takes its default of 90.
    EXPECT_EQ(s.apply_frame, 90);
    ASSERT_EQ(s.writes.size(), 3u);
    EXPECT_EQ(s.writes[0].address, 0x02000000u);
    EXPECT_EQ(s.writes[0].value, 44);
    EXPECT_EQ(s.writes[1].address, 0u);
    EXPECT_EQ(s.writes[1].value, 1);
    EXPECT_EQ(s.writes[2].address, 0x03000000u);
    EXPECT_EQ(s.writes[2].value, 7);
}

TEST(RandomizeSettings, ApplyFrameClamp) {
    for (const auto& [text, expected] : std::vector<std::pair<std::string, int32_t>>{
             {"0", 1}, {"200000", 100000}, {"abc", 90}, {"5", 5}}) {
        IniFile ini;
        ini.set("Randomize", "apply_frame", text);
        EXPECT_EQ(read_randomize_settings(ini).apply_frame, expected) << text;
    }
}

TEST(RandomizeSettings, MalformedEntriesEndTheRun) {
    struct Case { std::string entry, message; bool out_of_range; };
    // An empty or non-numeric side gives invalid_argument; a number beyond 32 bits on either side
    // gives out_of_range.
    const Case cases[] = {{"100:", "invalid stoul argument", false},
                          {":5", "invalid stoul argument", false},
                          {"x:5", "invalid stoul argument", false},
                          {"4294967296:1", "stoul argument out of range", true},
                          {"1:99999999999", "stoul argument out of range", true}};
    for (const Case& c : cases) {
        IniFile ini;
        // The good entry before it shows that one bad entry still ends the whole read.
        ini.set("Randomize", "write1", "16:1");  // a good entry before the bad one
        ini.set("Randomize", "write7", c.entry);
        try {
            read_randomize_settings(ini);
            ADD_FAILURE() << c.entry;
        } catch (const std::out_of_range& e) {
            EXPECT_TRUE(c.out_of_range) << c.entry;
            EXPECT_EQ(e.what(), "config.ini [Randomize] write7 = \"" + c.entry + "\": " + c.message);
        } catch (const std::invalid_argument& e) {
            EXPECT_FALSE(c.out_of_range) << c.entry;
            EXPECT_EQ(e.what(), "config.ini [Randomize] write7 = \"" + c.entry + "\": " + c.message);
        }
    }
    IniFile other;
    other.set("Randomize", "write64", "1:x");
    try {
        // The second argument replaces the file name shown at the start of the message.
        read_randomize_settings(other, "/home/me/kq/config.ini");
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "/home/me/kq/config.ini [Randomize] write64 = \"1:x\": invalid stoul argument");
    }
    EXPECT_EQ(parse_decimal_u32("4294967295"), 0xFFFFFFFFu);
    // "-1" wraps around to the largest value, as stoul does.
    EXPECT_EQ(parse_decimal_u32("-1"), 0xFFFFFFFFu);
}

}  // namespace
