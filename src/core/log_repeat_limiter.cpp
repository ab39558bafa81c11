/*
 * Rate-limits log lines per key. Each kind counts the lines passed in its current window and the
 * messages held back, and keeps its last printed text so that flush can repeat it ahead of the
 * count.
 */
#include "core/log_repeat_limiter.h"

LogRepeatLimiter::LogRepeatLimiter(int lines_per_window, uint64_t window_ns)
    : lines_per_window_(lines_per_window), window_ns_(window_ns) {}

std::string LogRepeatLimiter::repeat_line(uint64_t count) {
    return "last message repeated " + std::to_string(count) + " times";
}

std::vector<std::string> LogRepeatLimiter::admit(std::string_view key, uint64_t now_ns,
                                                 const std::function<std::string()>& text) {
    auto it = kinds_.find(key);
    // A new kind's window opens at the time of its first message.
    if (it == kinds_.end()) it = kinds_.emplace(std::string(key), Kind{now_ns, 0, 0, {}}).first;
    Kind& kind = it->second;
    // With the defaults, five messages of one kind within a second print three and hold two. The
    // next message, at least a second after the window opened, resets the window, prints, and is
    // followed by "last message repeated 2 times".
    if (now_ns - kind.window_start >= window_ns_) {
        kind.window_start = now_ns;
        kind.passed = 0;
    }
    if (kind.passed >= lines_per_window_) {
        ++kind.held;
        return {};
    }
    ++kind.passed;
    kind.last_printed = text();
    std::vector<std::string> lines{kind.last_printed};
    if (kind.held > 0) {
        lines.push_back(repeat_line(kind.held));
        kind.held = 0;
    }
    return lines;
}

std::vector<std::string> LogRepeatLimiter::flush() {
    std::vector<std::string> lines;
    for (auto& [key, kind] : kinds_) {
        if (kind.held == 0) continue;
        lines.push_back(kind.last_printed);
        lines.push_back(repeat_line(kind.held));
        kind.held = 0;
    }
    return lines;
}
