#pragma once
#include <string>

// The program's console lines. Each call writes one whole line (the newline is added) and
// flushes it, so lines of standard output and standard error stay in order on a terminal.
namespace kq {

void out_line(const std::string& line);
void err_line(const std::string& line);
void out_linef(const char* format, ...) __attribute__((format(printf, 1, 2)));
void err_linef(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text written as it stands (no newline added), for multi-line reports.
void err_text(const std::string& text);

// While alive, every console line of the process goes here instead of the streams (tests read them).
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
    std::string out() const;
    std::string err() const;
    void clear();

private:
    friend void write_console(bool to_err, const std::string& text);
    ConsoleCapture* previous_;
    std::string out_;
    std::string err_;
};

}  // namespace kq
