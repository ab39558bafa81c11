#include "core/ini_file.h"

#include "platform/file_io.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

std::string trim_ini_text(const std::string& text) {
    const char* ws = " \t\r\n";
    const auto first = text.find_first_not_of(ws);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(ws);
    return text.substr(first, last - first + 1);
}

bool parse_leading_int32(const std::string& text, int32_t& out) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t{1} << 31) return false;  // already out of range either way
    }
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool IniFile::load(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uintmax_t>(st.st_size) > kMaxFileSize)
        return false;
    std::ifstream in(path);
    if (!in) return false;

    std::unordered_map<std::string, Section> loaded;
    std::string section = "General";
    std::string line;
    std::uintmax_t total = 0;
    while (std::getline(in, line)) {
        total += line.size() + 1;
        if (total > kMaxFileSize + 1) break;  // grew since the size check
        const std::string text = trim_ini_text(line);
        if (text.empty() || text[0] == '#' || text[0] == ';') continue;
        if (text.front() == '[' && text.back() == ']' && text.size() >= 2) {
            section = trim_ini_text(text.substr(1, text.size() - 2));
            continue;
        }
        const auto eq = text.find('=');
        if (eq == std::string::npos) continue;
        loaded[section][trim_ini_text(text.substr(0, eq))] = trim_ini_text(text.substr(eq + 1));
    }
    sections_ = std::move(loaded);
    return true;
}

bool IniFile::save(const std::string& path) const {
    std::ostringstream out;
    for (const auto& [name, keys] : sections_) {
        out << '[' << name << "]\n";
        for (const auto& [key, value] : keys) out << key << " = " << value << '\n';
        out << '\n';
    }
    const std::string data = out.str();

    // A symbolic link stays a link: its target is the file replaced.
    const std::string target = kqp::resolve_write_target(path);
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    std::string tmp = folder + "/.ini-save-XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    bool ok = true;
    size_t written = 0;
    while (ok && written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else written += static_cast<size_t>(n);
    }
    // Keep the permissions an ordinary newly created file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~mask);
    if (ok && ::fchmod(fd, mode) != 0) ok = false;
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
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
    if (value.empty() || !parse_leading_int32(value, parsed)) return default_value;
    return parsed;
}

void IniFile::set(const std::string& section, const std::string& key, const std::string& value) {
    sections_[section][key] = value;
}

void IniFile::set_int(const std::string& section, const std::string& key, int32_t value) {
    set(section, key, std::to_string(value));
}
