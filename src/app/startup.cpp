#include "app/startup.h"

#include "app/game_loop.h"
#include "app/launch_options.h"
#include "app/rom_path.h"
#include "app/working_folder.h"
#include "core/console.h"
#include "core/settings_store.h"
#include "core/rom_image.h"
#include "platform/gui.h"
#include "platform/process.h"
#include "platform/stop_signals.h"
#include "recomp/native_trace.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

void exit_pause(bool pause_at_exit) {
    if (!pause_at_exit) return;
    if (kqp::env_is_one("KQ_NATIVE_NO_PAUSE")) return;
    kq::out_line("Press Enter to exit.");
    std::getchar();
}

}  // namespace

int run_main(int argc, char** argv) {
    kqp::timer_period_begin();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const SettingsStore settings = SettingsStore::in_folder(locate_working_directory());
    kq::out_line("Kestrune backend: RECOMP (native static recompilation)");

    LaunchOptions options;
    bool loop_ok = true;
    try {
        options = parse_launch_options(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
        const bool new_rom_path = settle_rom_path(options, settings, desktop_startup_prompts());
        RomImage rom = load_rom_image(options.rom_path);
        const RomHeaderInfo header = parse_rom_header(rom.bytes.data(), rom.bytes.size());
        kq::out_line(format_rom_header_line(header));

        if (options.trace) {
            // The trace boots nothing: its ROM is remembered once the image has loaded.
            if (new_rom_path) remember_rom_path(settings, options.rom_path);
            run_native_trace(stdout);
        } else if (options.play) {
            // A new ROM path is remembered by the loop once the ROM has booted.
            loop_ok = run_game_loop(options.rom_path, rom, options.frame_limit, options.oam_log_path,
                                    options.rewind_smoke, options.ips_path, options.replay_path, settings,
                                    new_rom_path);
        }
    } catch (const std::exception& e) {
        kq::err_line(std::string("Fatal error: ") + e.what());
        kqp::message_box(nullptr, e.what(), "Kestrune - Fatal error", kqp::Icon::Error);
        kqp::timer_period_end();
        exit_pause(options.pause_at_exit);
        return 1;
    }
    kqp::timer_period_end();
    // A run ended from outside (a stop signal, a lost display) exits at once: 128 + the signal
    // number, or 1 for the display.
    if (const int signal = kqp::caught_stop_signal()) return 128 + signal;
    if (kqp::display_lost()) return 1;
    exit_pause(options.pause_at_exit);
    // A run that ended on an error must not report success.
    return loop_ok ? 0 : 1;
}
