/*
 * Tests that the limiter passes up to per_window lines per key within a window, holds the rest
 * uncounted by text, and reports the held count as "last message repeated N times". The report
 * comes right after the first line of a later window or from flush. Times are written in
 * milliseconds and scaled by kMs, so the 1000 * kMs window is one second. Text arrives as a lambda
 * that admit calls only for lines it passes, and every returned line is collected in order.
 */
#include "core/log_repeat_limiter.h"

#include <gtest/gtest.h>

namespace {

// One millisecond in the limiter's time units.
constexpr uint64_t kMs = 1'000'000;

struct Message {
    const char* key;
    std::string text;
    uint64_t at_ms;
};

// Every line the limiter gives for `messages` in order, then those of a flush (after "|").
std::vector<std::string> run(const std::vector<Message>& messages, int per_window = 3) {
    // The first argument is the number of lines allowed per window, the second the window length.
    LogRepeatLimiter limiter(per_window, 1000 * kMs);
    std::vector<std::string> out;
    for (const Message& m : messages)
        for (std::string& line : limiter.admit(m.key, m.at_ms * kMs, [&] { return m.text; })) out.push_back(std::move(line));
    // The marker separates lines returned by admit from those returned by the closing flush.
    out.push_back("|");
    for (std::string& line : limiter.flush()) out.push_back(std::move(line));
    return out;
}

// Builds n messages with one key and text, spaced step_ms apart from start_ms. The default step of
// 0 puts them all at one instant.
std::vector<Message> repeated(const char* key, const std::string& text, int n, uint64_t start_ms, uint64_t step_ms = 0) {
    std::vector<Message> out;
    for (int i = 0; i < n; ++i) out.push_back({key, text, start_ms + step_ms * static_cast<uint64_t>(i)});
    return out;
}

std::vector<Message> operator+(std::vector<Message> a, const std::vector<Message>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(LogRepeatLimiter, PassesAFewLinesPerSecondAndCountsTheRest) {
    struct Case {
        const char* what;
        std::vector<Message> messages;
        std::vector<std::string> lines;
    };
    // In the window case, four messages at 500 ms pass three and hold one. The message at 1499 is
    // still inside the window that opened at 500, so two are held. The one at 1500 opens a new
    // window and is followed by the count of 2. Interleaved keys each pass three and hold one, so
    // flush reports each key separately.
    const Case cases[] = {
        {"below the limit nothing is held", repeated("a", "A", 3, 0, 100), {"A", "A", "A", "|"}},
        {"the rest of the second is held and told at the end",
         repeated("a", "A", 10, 0, 10),
         {"A", "A", "A", "|", "A", "last message repeated 7 times"}},
        {"the count follows the first line of the next second",
         repeated("a", "A", 1000, 0, 1) + repeated("a", "A", 1, 1000),
         {"A", "A", "A", "A", "last message repeated 997 times", "|"}},
        {"the window opens with a message, not on the clock",
         repeated("a", "A", 4, 500) + repeated("a", "A", 1, 1499) + repeated("a", "A", 1, 1500),
         {"A", "A", "A", "A", "last message repeated 2 times", "|"}},
        {"kinds are limited apart, interleaved",
         repeated("a", "A", 1, 0) + repeated("b", "B", 1, 0) + repeated("a", "A", 1, 1) + repeated("b", "B", 1, 1) +
             repeated("a", "A", 1, 2) + repeated("b", "B", 1, 2) + repeated("a", "A", 1, 3) + repeated("b", "B", 1, 3),
         {"A", "B", "A", "B", "A", "B", "|", "A", "last message repeated 1 times", "B", "last message repeated 1 times"}},
        // Same format, other numbers: repeats all the same.
        {"texts of one kind count together",
         std::vector<Message>{{"j %x", "j 1", 0}, {"j %x", "j 2", 1}, {"j %x", "j 3", 2}, {"j %x", "j 4", 3},
                              {"j %x", "j 5", 4}, {"j %x", "j 6", 1000}},
         {"j 1", "j 2", "j 3", "j 6", "last message repeated 2 times", "|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.messages), c.lines);
    }
}

// A held message is never formatted; a flush tells the count once.
TEST(LogRepeatLimiter, HeldMessagesAreNotFormattedAndAFlushStartsAFreshCount) {
    // One line per second, so every later message in the same second is held.
    LogRepeatLimiter limiter(1, 1000 * kMs);
    int formatted = 0;
    auto text = [&] {
        ++formatted;
        return std::string("A");
    };
    EXPECT_EQ(limiter.admit("a", 0, text), std::vector<std::string>{"A"});
    EXPECT_TRUE(limiter.admit("a", 1, text).empty());
    EXPECT_TRUE(limiter.admit("a", 2, text).empty());
    // The two held calls never ran the lambda.
    EXPECT_EQ(formatted, 1);
    EXPECT_EQ(limiter.flush(), (std::vector<std::string>{"A", "last message repeated 2 times"}));
    // The first flush reset the count, so a second flush has nothing to tell.
    EXPECT_TRUE(limiter.flush().empty());
    // At 2000 ms a new window opens and the line passes with no count after it, since flush
    // already reported the held ones.
    EXPECT_EQ(limiter.admit("a", 2000 * kMs, text), std::vector<std::string>{"A"});
}

}  // namespace
