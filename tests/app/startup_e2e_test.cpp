// The program as a process: start-up lines, fatal errors, exit codes and the exit pause.
#include <filesystem>
#include <gtest/gtest.h>

#include "core/ini_file.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using kqtest::ProgramResult;
using kqtest::ProgramRun;

// Every run here must start stdout with this line, fatal errors included; rfind(kBanner, 0) == 0
// means "starts with".
const char* kBanner = "Kestrune backend: RECOMP (native static recompilation)\n";

// A working folder (config.ini + data/) holding a small ROM.
struct Workspace {
    // config.ini and data/ make this folder the one the program accepts as its working folder. The
    // ROM is built by make_rom with the given title, code and revision.
    kqtest::TempDir dir;
    Workspace() {
        fs::create_directory(dir.file("data"));
        kqtest::write_file(dir.file("config.ini"), "");
        kqtest::write_file(dir.file("game.gba"), kqtest::make_rom("KQ DEMO", "KQDE", 2));
    }
    // emplace adds a key only when the caller has not set it, so a test's own KQ_NATIVE_NO_PAUSE
    // wins over the unset default. Clearing both display variables keeps the program headless. The
    // 30 second limit ends a run that would otherwise wait for Enter.
    ProgramResult run(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                      std::string stdin_text = "") {
        ProgramRun r;
        r.args = std::move(args);
        r.working_dir = dir.path();
        r.env = std::move(env);
        r.env.emplace("DISPLAY", kqtest::kUnset);
        r.env.emplace("WAYLAND_DISPLAY", kqtest::kUnset);
        r.env.emplace("KQ_NATIVE_NO_PAUSE", kqtest::kUnset);
        r.stdin_text = std::move(stdin_text);
        r.timeout_seconds = 30;
        return kqtest::run_program(r);
    }
    std::string config_rom_path() {
        IniFile ini;
        ini.load(dir.file("config.ini"));
        return ini.get("Paths", "rom_path", "<none>");
    }
};

// A ROM given on the command line gets no exit pause, and its path is stored exactly as typed,
// relative.
TEST(Startup, CommandLineRomPrintsHeaderAndStoresPath) {
    Workspace ws;
    const ProgramResult r = ws.run({"game.gba", "--trace"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.rfind(kBanner, 0), 0u) << r.out;
    EXPECT_NE(r.out.find("ROM: KQDEMO KQDE01 Rev 2\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Press Enter"), std::string::npos);
    EXPECT_EQ(ws.config_rom_path(), "game.gba");
}

// Two positionals, --frames without a value, a non-number (the std::stoi message) and a missing
// file all exit 1 with "Fatal error: " on stderr and no pause.
TEST(Startup, FatalErrorsExitWithOneAndNoPause) {
    struct Case { std::vector<std::string> args; std::string message; };
    const Case cases[] = {
        {{"a.gba", "b.gba"}, "usage: tarnvale-native [path-to-gba-rom] [--trace] [--play] [--frames N]"},
        {{"game.gba", "--frames"}, "usage: tarnvale-native [path-to-gba-rom] [--trace] [--play] [--frames N]"},
        {{"--frames", "abc"}, "invalid stoi argument"},
        {{"missing.gba"}, "failed to open ROM: missing.gba"},
    };
    for (const Case& c : cases) {
        Workspace ws;
        // Writes a valid configured ROM. This shows that a usable config alone does not turn on
        // the pause for these command-line errors.
        IniFile ini;  // a valid configured ROM must not bring the pause to these errors
        ini.set("Paths", "rom_path", "game.gba");
        ini.save(ws.dir.file("config.ini"));
        const ProgramResult r = ws.run(c.args);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find("Fatal error: " + c.message + "\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("Press Enter"), std::string::npos);
        EXPECT_EQ(r.out.rfind(kBanner, 0), 0u);
    }
}

// The remembered ROM is replaced only by a path whose image loaded.
TEST(Startup, CommandLineRomThatDoesNotLoadIsNotStored) {
    // In each case the image fails to load, so the stored game.gba must stay. --help has no
    // special meaning and is opened as a file name.
    struct Case { std::vector<std::string> args; std::string error; };
    const Case cases[] = {
        {{"typo.gba"}, "failed to open ROM: typo.gba"},
        {{"empty.gba"}, "ROM is too small to contain a GBA header"},
        {{"--help"}, "failed to open ROM: --help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Workspace ws;
        kqtest::write_file(ws.dir.file("empty.gba"), "");
        const std::string config = "[Paths]\nrom_path = game.gba\n";
        kqtest::write_file(ws.dir.file("config.ini"), config);
        const ProgramResult r = ws.run(c.args);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find("Fatal error: " + c.error + "\n"), std::string::npos) << r.err;
        EXPECT_EQ(kqtest::read_file(ws.dir.file("config.ini")), config);
    }
}

// A config.ini that cannot be read is never rewritten at start-up.
TEST(Startup, UnreadableConfigSurvivesStartUpByteForByte) {
    // Each filler line is 81 bytes ("; " plus 78 plus '\n'), repeated until the file passes 2 MiB,
    // so config.ini cannot be loaded.
    Workspace ws;
    std::string big = "[Paths]\nrom_path = game.gba\n";
    while (big.size() < 2 * 1024 * 1024) big += "; " + std::string(78, 'x') + "\n";
    kqtest::write_file(ws.dir.file("config.ini"), big);
    // The command-line ROM still runs to exit 0. Storing its path fails with a warning and leaves
    // the file as it was.
    const ProgramResult r = ws.run({"game.gba", "--trace"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("Settings not saved: cannot read config.ini (file too large)\n"), std::string::npos) << r.err;
    EXPECT_TRUE(kqtest::read_file(ws.dir.file("config.ini")) == big);
}

// Only the exact value "1" removes the pause; "1 " and "yes" still pause. The "\n" on stdin
// answers "Press Enter" so the run can finish.
TEST(Startup, ConfiguredRomPausesUnlessNoPauseIsExactlyOne) {
    struct Case { const char* value; bool pauses; };
    // nullptr leaves the variable unset.
    for (const Case c : {Case{nullptr, true}, Case{"1", false}, Case{"1 ", true}, Case{"yes", true}}) {
        Workspace ws;
        kqtest::write_file(ws.dir.file("config.ini"), "[Paths]\nrom_path = game.gba\n");
        std::map<std::string, std::string> env;
        if (c.value) env["KQ_NATIVE_NO_PAUSE"] = c.value;
        const ProgramResult r = ws.run({"--trace"}, env, "\n");
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.out.find("ROM: KQDEMO KQDE01 Rev 2\n"), std::string::npos);
        EXPECT_EQ(r.out.find("Press Enter to exit.\n") != std::string::npos, c.pauses) << r.out;
    }
}

// Unlike the command-line errors above, a ROM taken from config.ini that fails to load still gets
// the exit pause after the fatal error.
TEST(Startup, ConfiguredRomThatFailsToLoadPausesAfterTheFatalError) {
    Workspace ws;
    kqtest::write_file(ws.dir.file("short.gba"), std::string(100, 'x'));
    kqtest::write_file(ws.dir.file("config.ini"), "[Paths]\nrom_path = short.gba\n");
    const ProgramResult r = ws.run({}, {}, "\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("Fatal error: ROM is too small to contain a GBA header\n"), std::string::npos);
    EXPECT_NE(r.out.find("Press Enter to exit.\n"), std::string::npos);
}

// The run starts in sub/, which has no config.ini, from a program copy whose own folder has the
// pair. The program reports that folder as the working directory. With no display, the prompt text
// goes to stderr, no pick follows, and the run ends with the fatal error and no pause.
TEST(Startup, NoRomAnywhereAsksThenFailsHeadless) {
    Workspace ws;
    fs::remove(ws.dir.file("config.ini"));
    fs::create_directory(ws.dir.file("sub"));
    // Run from a folder without config.ini, with a program copy whose folder has the pair.
    const std::string exe = ws.dir.file("tarnvale-native");
    fs::copy_file(KQ_PROGRAM_PATH, exe);
    // Rewritten empty after the removal above, so the folder is found but holds no rom_path.
    kqtest::write_file(ws.dir.file("config.ini"), "");
    ProgramRun run;
    run.program = exe;
    run.working_dir = ws.dir.file("sub");
    run.env = {{"DISPLAY", kqtest::kUnset}, {"WAYLAND_DISPLAY", kqtest::kUnset}};
    const ProgramResult r = kqtest::run_program(run);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Working directory: " + ws.dir.path() + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Kestrune Startup: No Tarnvale ROM file path configured."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Fatal error: No valid Tarnvale ROM file selected. Kestrune requires a ROM file to run.\n"),
              std::string::npos);
    EXPECT_EQ(r.out.find("Press Enter"), std::string::npos);
}

// The folder beside the program copy has no config.ini or data/. The program warns on stderr but
// still loads the command-line ROM and exits 0.
TEST(Startup, WarnsWhenNoWorkingFolderIsFound) {
    kqtest::TempDir dir;
    const std::string exe = dir.file("tarnvale-native");
    fs::copy_file(KQ_PROGRAM_PATH, exe);
    kqtest::write_file(dir.file("g.gba"), kqtest::make_rom("T", "CODE", 0));
    ProgramRun run;
    run.program = exe;
    run.args = {"g.gba", "--trace"};
    run.working_dir = dir.path();
    const ProgramResult r = kqtest::run_program(run);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("Warning: could not locate config.ini and data/ from the executable location; relative "
                         "paths may not resolve.\n"),
              std::string::npos)
        << r.err;
}

}  // namespace
