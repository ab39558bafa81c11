/*
 * Implements the .ini store. Text is split into lines, trimmed and sorted into sections of key =
 * value pairs. Lookups fall back to a default supplied by the caller, and numeric values go
 * through the shared leading-decimal reader. Loading reads the whole file through the platform
 * layer before touching the store. Saving writes every section in hash-map iteration order, so
 * comments and the original line order are not kept.
 */
#include "core/ini_file.h"

#include <cctype>
#include <climits>
#include <sstream>

#include "core/decimal_text.h"
#include "platform/file_io.h"

std::string trim_ini_text(const std::string& text) {
    const char* ws = " \t\r\n";
    const auto first = text.find_first_not_of(ws);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(ws);
    return text.substr(first, last - first + 1);
}

bool parse_leading_int32(const std::string& text, int32_t& out) {
    // The limit is 2^31 so that -2147483648 is accepted. The positive side is cut to INT32_MAX
    // below, so "2147483648" fails while "-2147483648" gives INT32_MIN.
    const LeadingDecimal d = read_leading_decimal(text, uint64_t{1} << 31);
    if (d.status != LeadingDecimal::ok) return false;
    if (!d.negative && d.magnitude > uint64_t{INT32_MAX}) return false;
    // The negation is done in 64 bits because 2^31 does not fit in int32.
    out = d.negative ? static_cast<int32_t>(-static_cast<int64_t>(d.magnitude)) : static_cast<int32_t>(d.magnitude);
    return true;
}

bool IniFile::load(const std::string& path) {
    std::string error;
    return load(path, error);
}

bool IniFile::load(const std::string& path, std::string& error) {
    std::string text;
    if (!kqp::read_regular_file(path, kMaxFileSize, text, error)) return false;
    parse(text);
    return true;
}

void IniFile::parse(const std::string& text) {
    std::unordered_map<std::string, Section> loaded;
    // Keys that come before any header go into the section General.
    std::string section = "General";
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        const std::string line = trim_ini_text(text.substr(begin, end - begin));
        begin = end + 1;
        // A comment must start the trimmed line; a ; later in a line stays part of the value.
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        // A header's name is trimmed too, so "[ Cheats ]" names Cheats.
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            section = trim_ini_text(line.substr(1, line.size() - 2));
            continue;
        }
        const auto eq = line.find('=');
        // Lines that are neither a header nor contain = are skipped silently.
        if (eq == std::string::npos) continue;
        // A repeated key overwrites the earlier value. Only the first = splits, so the value may
        // itself contain =.
        loaded[section][trim_ini_text(line.substr(0, eq))] = trim_ini_text(line.substr(eq + 1));
    }
    // The entries are built in a local map and swapped in at the end, so parse replaces the store
    // rather than merging into it.
    sections_ = std::move(loaded);
}

bool IniFile::save(const std::string& path) const {
    std::string error;
    return save(path, error);
}

bool IniFile::save(const std::string& path, std::string& error) const {
    std::ostringstream out;
    for (const auto& [name, keys] : sections_) {
        out << '[' << name << "]\n";
        for (const auto& [key, value] : keys) out << key << " = " << value << '\n';
        out << '\n';
    }
    return kqp::replace_file(path, out.str(), error);
}

std::string IniFile::get(const std::string& section, const std::string& key,
                         const std::string& default_value) const {
    const auto s = sections_.find(section);
    if (s == sections_.end()) return default_value;
    const auto k = s->second.find(key);
    return k == s->second.end() ? default_value : k->second;
}

int32_t IniFile::get_int(const std::string& section, const std::string& key, int32_t default_value) const {
    const std::string value = get(section, key, "");
    int32_t parsed = 0;
    // An empty value, an unparsable one, or one outside int32 range yields the default. Text after
    // the digits is ignored, so "12px" gives 12.
    if (value.empty() || !parse_leading_int32(value, parsed)) return default_value;
    return parsed;
}

void IniFile::set(const std::string& section, const std::string& key, const std::string& value) {
    sections_[section][key] = value;
}

void IniFile::set_int(const std::string& section, const std::string& key, int32_t value) {
    set(section, key, std::to_string(value));
}
