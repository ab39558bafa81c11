// The program run as a process in a working folder of its own holding the demo cartridge, and
// shell functions that drive its window under X.
#pragma once
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backend/mgba_layer.h"
#include "demo_folder.h"
#include "test_support.h"

namespace looptest {

struct DemoFolder {
    kqtest::TempDir dir;
    explicit DemoFolder(const std::string& config = "", bool symbols = false) {
        fill_demo_folder(dir, config, symbols);
    }
    kqtest::ProgramResult run(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                              int timeout_seconds = 120, const std::string& program = KQ_PROGRAM_PATH) {
        kqtest::ProgramRun r;
        r.program = program;
        r.args = std::move(args);
        r.working_dir = dir.path();
        r.env = std::move(env);
        r.timeout_seconds = timeout_seconds;
        return kqtest::run_program(r);
    }
    // Runs the shell `script` in the folder on a display of its own, so that no other test's window
    // takes the focus; $PROGRAM names the program.
    kqtest::ProgramResult run_on_own_display(const std::string& script, std::map<std::string, std::string> env = {},
                                             int timeout_seconds = 120) {
        env["PROGRAM"] = KQ_PROGRAM_PATH;
        return run({"-a", "-s", "-screen 0 1280x1024x24", "/bin/sh", "-c", script}, std::move(env), timeout_seconds,
                   "/usr/bin/xvfb-run");
    }
    // Loads state file `name` into a core of its own on the folder's demo.gba and hands the core to
    // `read`; false when the core or the state could not be loaded.
    bool read_state(const std::string& name, const std::function<void(mCore*)>& read) const {
        std::vector<uint32_t> video(240 * 160);
        mCore* core = kq_mgba_create(dir.file("demo.gba").c_str(), video.data(), 240);
        if (core == nullptr) return false;
        const bool loaded = kq_mgba_load_state(core, dir.file(name).c_str());
        if (loaded) read(core);
        kq_mgba_destroy(core);
        return loaded;
    }
};

inline bool have_desktop_tools() {
    return std::system("command -v xdotool >/dev/null 2>&1 && command -v xvfb-run >/dev/null 2>&1") == 0;
}

// Shell functions for driving the program's window under X.
inline const std::string kDesktopShell = R"(
    # Waits until $2 holds a line with $1 (at most 60 s).
    wait_for() {
        n=0
        until grep -q "$1" "$2"; do
            n=$((n + 1)); [ "$n" -gt 1200 ] && return 1
            sleep 0.05
        done
    }
    # A tap: the next poll sees the key held for that one pass however late the release comes
    # (a held direction would repeat), and a rest so that two taps fall in two polls.
    press() { xdotool key "$1"; sleep 0.25; }
    focus() {
        wid=$(xdotool search --sync --name "Tarnvale" | head -n 1)
        xdotool windowfocus --sync "$wid" 2>/dev/null
    }
    # File > Exit.
    quit() { xdotool key alt+f; sleep 0.5; xdotool key x; }
)";

}  // namespace looptest
