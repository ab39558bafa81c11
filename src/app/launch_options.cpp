/*
 * Turns the command-line words into LaunchOptions. Flags are matched exactly, the four value
 * options take either "name value" or "name=value", and any other word is kept as a positional, of
 * which at most one is allowed.
 */
#include "app/launch_options.h"

#include "core/decimal_text.h"
#include "core/ini_file.h"

#include <stdexcept>

// A whole int32 prefix is returned. Otherwise the wider read picks the message: "abc" has no
// digits and gives invalid_argument, while "3000000000" has digits but fails the 32-bit read and
// gives out_of_range.
int32_t parse_decimal_int(const std::string& text) {
    int32_t value = 0;
    if (parse_leading_int32(text, value)) return value;
    if (read_leading_decimal(text, UINT64_MAX).status == LeadingDecimal::no_number)
        throw std::invalid_argument("invalid stoi argument");
    throw std::out_of_range("stoi argument out of range");
}

LaunchOptions parse_launch_options(const std::vector<std::string>& words) {
    LaunchOptions o;
    auto set_frames = [&](const std::string& text) {
        const int32_t n = parse_decimal_int(text);
        // A zero or negative count becomes 0, which means no limit, so "--frames -5" gives 0.
        o.frame_limit = n < 1 ? 0 : n;
    };
    struct ValueOption {
        const char* name;
        std::string* target;  // null: the frame count
    };
    const ValueOption value_options[] = {
        {"--ips", &o.ips_path}, {"--replay", &o.replay_path}, {"--frames", nullptr}, {"--oam-log", &o.oam_log_path}};

    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "--play") { o.play = true; continue; }
        // The flag that comes last decides play: "--trace --play" keeps both trace and play on.
        if (w == "--trace") { o.trace = true; o.play = false; continue; }
        if (w == "--rewind-smoke") { o.rewind_smoke = true; continue; }

        bool taken = false;
        for (const ValueOption& opt : value_options) {
            const std::string name = opt.name;
            std::string value;
            // A bare option name as the last word matches neither form, so it ends up as a
            // positional.
            if (w == name && i + 1 < words.size()) {
                value = words[++i];
            } else if (w.size() > name.size() && w.compare(0, name.size() + 1, name + "=") == 0) {
                value = w.substr(name.size() + 1);
            } else {
                continue;
            }
            if (opt.target) *opt.target = value;
            else set_frames(value);
            taken = true;
            break;
        }
        if (!taken) o.positionals.push_back(w);
    }
    if (o.positionals.size() > 1) throw std::runtime_error(kUsageText);
    return o;
}
