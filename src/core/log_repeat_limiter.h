#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Keeps a message that repeats from flooding the console. Messages of one kind (one key, such
// as the format they were printed with) pass at most `lines_per_window` times in a window of
// `window_ns` that opens with the first of them; the rest are only counted. The count comes out
// as "last message repeated N times" right after the first line of the kind that passes in a
// later window, or at flush() after the kind's last line printed again. Times come from the
// caller, so the class reads no clock.
class LogRepeatLimiter {
public:
    explicit LogRepeatLimiter(int lines_per_window = 3, uint64_t window_ns = 1'000'000'000);

    // The lines to print for one message (none, its text, or its text and a count line).
    // `text` is asked only for a message that is printed, so one held back costs no formatting.
    std::vector<std::string> admit(std::string_view key, uint64_t now_ns, const std::function<std::string()>& text);
    // For every kind with messages held back: its last line printed, then their count.
    // Afterwards nothing is held.
    std::vector<std::string> flush();

    static std::string repeat_line(uint64_t count);

private:
    struct Kind {
        uint64_t window_start = 0;
        int passed = 0;            // lines passed in the current window
        uint64_t held = 0;         // messages held back since the last count line
        std::string last_printed;  // the text of the kind's last line
    };

    int lines_per_window_;
    uint64_t window_ns_;
    std::map<std::string, Kind, std::less<>> kinds_;
};
