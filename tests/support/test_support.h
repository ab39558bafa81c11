#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kqtest {

// A fresh folder under the system temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_file(const std::string& path, const std::string& bytes);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
std::string read_file(const std::string& path);

// The header complement (byte 0xBD) for the header bytes 0xA0..0xBC of `rom`.
uint8_t header_complement(const uint8_t* rom);

// A minimal cartridge image with a valid header (title, game code, maker "01", 0x96, complement).
std::vector<uint8_t> make_rom(const std::string& title, const std::string& game_code, uint8_t version,
                              size_t size = 0x200);

// A 32 KiB Game Boy image flagged for the Super Game Boy (whose border is 256 x 224): its code
// turns the screen on and loops.
std::vector<uint8_t> make_sgb_rom();

struct ProgramResult {
    int exit_code = -1;
    std::string out;
    std::string err;
    bool timed_out = false;
};

struct ProgramRun {
    std::vector<std::string> args;
    std::string working_dir;
    std::map<std::string, std::string> env;  // set; a value of "\x01unset" removes the variable
    std::string stdin_text;
    int timeout_seconds = 60;
    std::string program = KQ_PROGRAM_PATH;
};

// Runs a program and collects its output, exit code and whether it hit the time limit.
ProgramResult run_program(const ProgramRun& run);

inline const char* kUnset = "\x01unset";

// Runs the rest of a scope from another folder and comes back.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;
    bool ok() const { return ok_; }

private:
    std::string old_;
    bool ok_ = false;
};

}  // namespace kqtest
