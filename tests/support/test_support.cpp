/*
 * Gives tests a temporary directory, file read and write helpers, builders for minimal cartridge
 * images, a way to run a program with a time limit and capture its output, and a guard that
 * changes and restores the working directory. The two ROM builders fill only the header fields and
 * write the checksum bytes last, after every byte those checksums cover.
 */
#include "test_support.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"

namespace kqtest {

TempDir::TempDir() {
    // mkdtemp creates the directory and replaces XXXXXX in the buffer with the name it chose,
    // which is why the string is passed as writable data.
    std::string pattern = (std::filesystem::temp_directory_path() / "kqtest-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Uses the error_code overload so a removal failure cannot throw from the destructor.
    std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Adds bytes 0xA0 through 0xBC modulo 256 and returns -(0x19 + sum); for a header holding only the
// title "A" (0x41), the result is -(0x5A) = 0xA6.
uint8_t header_complement(const uint8_t* rom) {
    uint8_t sum = 0;
    for (size_t i = 0xA0; i <= 0xBC; ++i) sum = static_cast<uint8_t>(sum + rom[i]);
    return static_cast<uint8_t>(-(0x19 + sum));
}

// size must be at least 0xBE so every header write fits; title and code longer than 12 and 4 bytes
// are cut.
std::vector<uint8_t> make_rom(const std::string& title, const std::string& game_code, uint8_t version, size_t size) {
    std::vector<uint8_t> rom(size, 0);
    for (size_t i = 0; i < title.size() && i < 12; ++i) rom[0xA0 + i] = static_cast<uint8_t>(title[i]);
    for (size_t i = 0; i < game_code.size() && i < 4; ++i) rom[0xAC + i] = static_cast<uint8_t>(game_code[i]);
    rom[0xB0] = '0';
    rom[0xB1] = '1';
    rom[0xB2] = 0x96;
    rom[0xBC] = version;
    // Set last because the complement covers the title, code, fixed bytes and version written
    // above.
    rom[0xBD] = header_complement(rom.data());
    return rom;
}

std::vector<uint8_t> make_sgb_rom() {
    std::vector<uint8_t> rom(0x8000, 0);
    const uint8_t entry[] = {0x00, 0xC3, 0x50, 0x01};  // nop; jp 0x150
    const uint8_t logo[] = {0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83,
                            0x00, 0x0C, 0x00, 0x0D, 0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E,
                            0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99, 0xBB, 0xBB, 0x67, 0x63,
                            0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E};
    std::copy(std::begin(entry), std::end(entry), rom.begin() + 0x100);
    std::copy(std::begin(logo), std::end(logo), rom.begin() + 0x104);
    const std::string title = "KQSGB";
    std::copy(title.begin(), title.end(), rom.begin() + 0x134);
    rom[0x146] = 0x03;  // Super Game Boy functions
    rom[0x14B] = 0x33;  // licensee in the new field, as the Super Game Boy requires
    uint8_t sum = 0;
    // Header checksum: starting from 0, each byte from 0x134 to 0x14C is subtracted along with 1,
    // modulo 256.
    for (size_t i = 0x134; i <= 0x14C; ++i) sum = static_cast<uint8_t>(sum - rom[i] - 1);
    rom[0x14D] = sum;
    const uint8_t code[] = {0x3E, 0x91, 0xE0, 0x40, 0x18, 0xFE};  // ld a, 0x91; ldh (LCDC), a; jr -2
    std::copy(std::begin(code), std::end(code), rom.begin() + 0x150);
    return rom;
}

ProgramResult run_program(const ProgramRun& run) {
    int out_pipe[2], err_pipe[2], in_pipe[2];
    // O_CLOEXEC keeps the original pipe ends out of the executed program; dup2 makes copies on 0,
    // 1 and 2 without the flag, so only those survive exec.
    if (::pipe2(out_pipe, O_CLOEXEC) || ::pipe2(err_pipe, O_CLOEXEC) || ::pipe2(in_pipe, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(in_pipe[0], 0);
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        // Exit code 126 marks a failed chdir and 127 a failed execv, both before the program runs.
        if (!run.working_dir.empty() && ::chdir(run.working_dir.c_str()) != 0) ::_exit(126);
        for (const auto& [k, v] : run.env) {
            // A value equal to kUnset removes the variable from the child's environment instead of
            // setting it.
            if (v == kUnset) ::unsetenv(k.c_str());
            else ::setenv(k.c_str(), v.c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(run.program.c_str()));
        for (const auto& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(run.program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    ::close(in_pipe[0]);
    if (!run.stdin_text.empty()) {
        ssize_t ignored = ::write(in_pipe[1], run.stdin_text.data(), run.stdin_text.size());
        (void)ignored;
    }
    ::close(in_pipe[1]);

    ProgramResult result;
    // The deadline is absolute, so time spent in any number of poll rounds counts against one
    // limit.
    const uint64_t deadline = kqp::monotonic_ns() + uint64_t(run.timeout_seconds) * 1000000000ull;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_fds = 2;
    while (open_fds > 0) {
        const uint64_t now = kqp::monotonic_ns();
        if (now >= deadline) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // Adding 1 ms keeps a wait of under a millisecond from rounding down to a zero-timeout
        // poll.
        const int wait_ms = static_cast<int>((deadline - now) / 1000000ull) + 1;
        // An interrupted poll just loops again; any other poll error stops collecting output.
        if (::poll(fds, 2, wait_ms) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A closed stream has fd -1, which poll ignores; POLLHUP and POLLERR are read too, so
            // the closing read reaches end of stream.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[65536];
            // A read of 0 or less ends that stream; the loop stops once both stdout and stderr are
            // closed.
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal reports 128 plus the signal number, so a timeout's SIGKILL gives
    // 137.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ScopedCwd::ScopedCwd(const std::string& dir) {
    char buf[4096];
    if (::getcwd(buf, sizeof buf) != nullptr) old_ = buf;
    // ok_ is true only when the old directory was recorded and the change succeeded, and only then
    // does the destructor change back.
    ok_ = !old_.empty() && ::chdir(dir.c_str()) == 0;
}

ScopedCwd::~ScopedCwd() {
    if (ok_) (void)::chdir(old_.c_str());
}

}  // namespace kqtest
