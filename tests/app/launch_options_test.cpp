/*
 * Drives parse_launch_options with tables of command words. One table gives, for each word list,
 * the expected flags, frame limit, paths and positionals; the other lists words that must throw,
 * with the exact message.
 */
#include "app/launch_options.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(LaunchOptions, CommandLineTable) {
    struct Case {
        Words words;
        bool trace, play, rewind_smoke;
        int32_t frames;
        std::string ips, replay, oam_log;
        Words positionals;
    };
    // Later words win: --trace turns play off and a later --play turns it back on, and the last
    // --frames counts. --frames reads a leading number the way stoi does, and a negative count
    // gives 0. A value option at the end of the words becomes a positional, and unknown or
    // upper-case options are kept as positionals too.
    const Case cases[] = {
        {{}, false, true, false, 0, "", "", "", {}},
        {{"g.gba"}, false, true, false, 0, "", "", "", {"g.gba"}},
        {{"--play", "--trace"}, true, false, false, 0, "", "", "", {}},
        {{"--trace", "--play"}, true, true, false, 0, "", "", "", {}},
        {{"--rewind-smoke", "--rewind-smoke"}, false, true, true, 0, "", "", "", {}},
        {{"--frames", "300"}, false, true, false, 300, "", "", "", {}},
        {{"--frames=12abc"}, false, true, false, 12, "", "", "", {}},
        {{"--frames", " +7"}, false, true, false, 7, "", "", "", {}},
        {{"--frames=0"}, false, true, false, 0, "", "", "", {}},
        {{"--frames", "-5"}, false, true, false, 0, "", "", "", {}},
        {{"--frames=5", "--frames=9"}, false, true, false, 9, "", "", "", {}},
        {{"--ips", "--trace"}, false, true, false, 0, "--trace", "", "", {}},
        {{"--ips="}, false, true, false, 0, "", "", "", {}},
        {{"--ips=a.ips", "--replay", "r.kqr", "--oam-log=o.txt"}, false, true, false, 0, "a.ips", "r.kqr", "o.txt", {}},
        {{"--replay=", "--oam-log", "x"}, false, true, false, 0, "", "", "x", {}},
        {{"--ips"}, false, true, false, 0, "", "", "", {"--ips"}},
        {{"-x"}, false, true, false, 0, "", "", "", {"-x"}},
        {{"--TRACE"}, false, true, false, 0, "", "", "", {"--TRACE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const LaunchOptions o = parse_launch_options(c.words);
        EXPECT_EQ(o.trace, c.trace);
        EXPECT_EQ(o.play, c.play);
        EXPECT_EQ(o.rewind_smoke, c.rewind_smoke);
        EXPECT_EQ(o.frame_limit, c.frames);
        EXPECT_EQ(o.ips_path, c.ips);
        EXPECT_EQ(o.replay_path, c.replay);
        EXPECT_EQ(o.oam_log_path, c.oam_log);
        EXPECT_EQ(o.positionals, c.positionals);
        EXPECT_FALSE(o.pause_at_exit);
    }
}

TEST(LaunchOptions, Errors) {
    struct Case { Words words; std::string message; };
    // A second positional or a dangling --frames gives the usage text, while bad numbers pass
    // stoi's own messages through.
    const Case cases[] = {
        {{"a.gba", "b.gba"}, kUsageText},
        {{"game.gba", "--frames"}, kUsageText},
        {{"--frames", "abc"}, "invalid stoi argument"},
        {{"--frames="}, "invalid stoi argument"},
        {{"--frames=-"}, "invalid stoi argument"},
        {{"--frames", "99999999999"}, "stoi argument out of range"},
        {{"--frames=-2147483649"}, "stoi argument out of range"},
    };
    for (const Case& c : cases) {
        try {
            parse_launch_options(c.words);
            // Reached only when the parse returned without throwing.
            ADD_FAILURE() << "no error for " << ::testing::PrintToString(c.words);
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.message) << ::testing::PrintToString(c.words);
        }
    }
}

}  // namespace
