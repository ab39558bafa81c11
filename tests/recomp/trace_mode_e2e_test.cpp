// --trace through the real program: output, exit code and no pause.
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "expected_trace.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// For each argument order, stdout must hold the backend banner, the ROM line, every expected trace
// line and the stop line, with empty stderr and exit code 0. KQ_NATIVE_NO_PAUSE=1 stops the wait
// for Enter, and both display variables are unset.
TEST(TraceModeProgram, PrintsBannerRomLineTraceAndStopLine) {
    kqtest::TempDir dir;
    fs::create_directory(dir.file("data"));
    kqtest::write_file(dir.file("config.ini"), "");
    kqtest::write_file(dir.file("any.gba"), kqtest::make_rom("TARN", "ATNE", 1));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"any.gba", "--trace"}, {"--play", "any.gba", "--trace"}, {"--trace", "--play", "any.gba"}}) {
        kqtest::ProgramRun run;
        run.args = args;
        run.working_dir = dir.path();
        run.env = {{"KQ_NATIVE_NO_PAUSE", "1"}, {"DISPLAY", kqtest::kUnset}, {"WAYLAND_DISPLAY", kqtest::kUnset}};
        const kqtest::ProgramResult r = kqtest::run_program(run);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::string want = "Kestrune backend: RECOMP (native static recompilation)\nROM: TARN ATNE01 Rev 1\n";
        for (const std::string& line : expected::trace_lines()) want += line + "\n";
        want += std::string(expected::kStopLine) + "\n";
        EXPECT_EQ(r.out, want);
        EXPECT_EQ(r.err, "");
    }
}

// The ROM comes from rom_path under [Paths] in config.ini and the no-pause variable is unset, so
// output must end with the stop line and then the Enter prompt. The single newline on stdin lets
// the pause return.
TEST(TraceModeProgram, ConfiguredRomStillPausesAfterTheTrace) {
    kqtest::TempDir dir;
    fs::create_directory(dir.file("data"));
    kqtest::write_file(dir.file("config.ini"), "[Paths]\nrom_path = any.gba\n");
    kqtest::write_file(dir.file("any.gba"), kqtest::make_rom("TARN", "ATNE", 1));
    kqtest::ProgramRun run;
    run.args = {"--trace"};
    run.working_dir = dir.path();
    run.env = {{"KQ_NATIVE_NO_PAUSE", kqtest::kUnset}, {"DISPLAY", kqtest::kUnset}, {"WAYLAND_DISPLAY", kqtest::kUnset}};
    run.stdin_text = "\n";
    const kqtest::ProgramResult r = kqtest::run_program(run);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string tail = std::string(expected::kStopLine) + "\nPress Enter to exit.\n";
    // This size check comes first so the substr below cannot start before the beginning of a short
    // output.
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

}  // namespace
