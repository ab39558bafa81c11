#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

// Section -> key -> value store for the .ini syntax (config.ini, tiles.ini, symbol tables).
// Names and values are byte strings compared exactly; no order is kept.
class IniFile {
public:
    using Section = std::unordered_map<std::string, std::string>;

    // False when the file cannot be opened, is not a regular file or is larger than
    // kMaxFileSize; the store is then unchanged and `error` says why.
    bool load(const std::string& path);
    bool load(const std::string& path, std::string& error);
    // Replaces the store with the entries of .ini text (what load does once the file is read).
    void parse(const std::string& text);
    // Writes the whole store through a temporary file in the same folder that replaces
    // `path` only once fully written; false (file untouched, `error` saying why) on any failure.
    bool save(const std::string& path) const;
    bool save(const std::string& path, std::string& error) const;

    std::string get(const std::string& section, const std::string& key,
                    const std::string& default_value) const;
    int32_t get_int(const std::string& section, const std::string& key, int32_t default_value) const;
    void set(const std::string& section, const std::string& key, const std::string& value);
    void set_int(const std::string& section, const std::string& key, int32_t value);

    const std::unordered_map<std::string, Section>& sections() const { return sections_; }

    static constexpr std::uintmax_t kMaxFileSize = 1024 * 1024;

private:
    std::unordered_map<std::string, Section> sections_;
};

// Strips leading and trailing blanks, tabs, carriage returns and line feeds.
std::string trim_ini_text(const std::string& text);

// Reads a leading decimal 32-bit number the way std::stoi does (white space, one sign,
// digits, rest ignored). False when there is no number or it is out of range.
bool parse_leading_int32(const std::string& text, int32_t& out);
