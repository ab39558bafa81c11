#include "platform/toolkit_env.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace kqp {

namespace {

// True when the GDK_DEBUG list (separated by ':', ';', ',' or blanks) holds "all" or a "gl" flag.
bool debug_names_gl(const char* list) {
    if (list == nullptr) return false;
    const std::string s(list);
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find_first_of(":;, \t", start);
        if (end == std::string::npos) end = s.size();
        const std::string flag = s.substr(start, end - start);
        if (flag == "all" || flag.compare(0, 2, "gl") == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

void keep_toolkit_off_gl() {
    if (std::getenv("GDK_GL") != nullptr || debug_names_gl(std::getenv("GDK_DEBUG"))) return;
    ::setenv("GDK_GL", "disable", 0);
}

}  // namespace kqp
