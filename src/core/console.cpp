/*
 * Routes every console line through one function that, under a single mutex, either appends the
 * text to the innermost live ConsoleCapture or writes and flushes it to stdout or stderr. The
 * printf-style helpers format into a string first and then go the same way. Captures form a stack
 * through previous_: each constructor pushes itself and its destructor restores the one before it,
 * so nested captures must end in the reverse order of their creation.
 */
#include "core/console.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace kq {

namespace {

std::mutex g_mutex;
ConsoleCapture* g_capture = nullptr;

std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // This first call only measures the text. It consumes its va_list, which is why a copy is used
    // and the original stays usable for the real write below.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative count (an encoding error) or an empty result gives an empty string.
    if (n <= 0) return {};
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(n));
}

}  // namespace

void write_console(bool to_err, const std::string& text) {
    // The lock spans the write and the flush, so lines from two threads never interleave and a
    // capture cannot be swapped out during an append.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_capture != nullptr) {
        (to_err ? g_capture->err_ : g_capture->out_) += text;
        return;
    }
    FILE* stream = to_err ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

void out_line(const std::string& line) { write_console(false, line + "\n"); }
void err_line(const std::string& line) { write_console(true, line + "\n"); }
void err_text(const std::string& text) { write_console(true, text); }

void out_linef(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = vformat(format, args);
    va_end(args);
    out_line(line);
}

void err_linef(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = vformat(format, args);
    va_end(args);
    err_line(line);
}

ConsoleCapture::ConsoleCapture() {
    std::lock_guard<std::mutex> lock(g_mutex);
    previous_ = g_capture;
    g_capture = this;
}

ConsoleCapture::~ConsoleCapture() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_capture = previous_;
}

std::string ConsoleCapture::out() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return out_;
}

std::string ConsoleCapture::err() const {
    std::lock_guard<std::mutex> lock(g_mutex);
    return err_;
}

void ConsoleCapture::clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    out_.clear();
    err_.clear();
}

}  // namespace kq
