// Timed runs of the emulation and the loop on the demo cartridge; prints figures and ratios.
// Run under a display: xvfb-run -a build/bench/bench_game_loop [demo.gba] [--client=WxH]
// (large clients need a large screen: xvfb-run -a -s "-screen 0 3900x2700x24").
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/game_loop.h"
#include "backend/mgba_layer.h"
#include "core/console.h"
#include "platform/process.h"
#include "shell/win32_window.h"

namespace {

// The runs read no settings file and write none.
SettingsStore bench_settings() { return SettingsStore("/nonexistent/kestrune-bench/config.ini"); }

double seconds_since(uint64_t t0) { return static_cast<double>(kqp::monotonic_ns() - t0) / 1e9; }

// User plus system time of the whole process (every thread) in seconds.
double process_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Applies the requested client size (0 x 0: keep the one from the settings) and runs passes
// until the window has taken it.
void settle_client(GameLoop& loop, int width, int height) {
    Win32Window& w = loop.window();
    if (width > 0 && height > 0) w.set_client_size(width, height);
    for (int i = 0; i < 60 && !loop.stopped(); ++i) loop.pass();
}

LoopOptions loop_options(const char* rom) {
    LoopOptions options;
    options.rom_path = rom;
    options.rom = load_rom_image(rom);
    return options;
}

double raw_emulation_fps(const char* rom) {
    std::vector<uint32_t> video(240 * 160);
    std::vector<int16_t> audio(8192);
    mCore* core = kq_mgba_create(rom, video.data(), 240);
    if (core == nullptr) return 0;
    const int frames = 3000;
    const uint64_t t0 = kqp::monotonic_ns();
    for (int i = 0; i < frames; ++i) {
        kq_mgba_run_frame(core, static_cast<GbaKeys>((i / 8) % 2 ? 0x10 : 0));
        kq_mgba_read_audio(core, audio.data(), 4096);
    }
    const double fps = frames / seconds_since(t0);
    kq_mgba_destroy(core);
    return fps;
}

// Average work of a normal pass (pass start to presentation) and of its rewind phase, read from
// the loop's own performance report (KQ_PERF=1) over `reports` reports of 120 passes.
struct PassWork {
    double work_ms = 0;
    double rewind_ms = 0;
};

PassWork pass_work(const char* rom, const std::string& config_path, int reports) {
    LoopOptions options;
    options.rom_path = rom;
    options.rom = load_rom_image(rom);
    GameLoop loop(std::move(options), SettingsStore(config_path));
    loop.set_up();
    PassWork result;
    if (!loop.window().running) return result;
    kq::ConsoleCapture console;
    for (int i = 0; i < 120 * reports && !loop.stopped(); ++i) loop.pass();
    std::istringstream err(console.err());
    std::string line;
    int works = 0, rewinds = 0;
    while (std::getline(err, line)) {
        double value = 0;
        const auto work = line.find("work avg ");
        if (work != std::string::npos && std::sscanf(line.c_str() + work, "work avg %lf", &value) == 1) {
            result.work_ms += value;
            ++works;
        }
        if (std::sscanf(line.c_str(), "[perf]   rewind   avg %lf", &value) == 1) {
            result.rewind_ms += value;
            ++rewinds;
        }
    }
    if (works > 0) result.work_ms /= works;
    if (rewinds > 0) result.rewind_ms /= rewinds;
    loop.tear_down();
    return result;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Emulated frames per second with fast-forward latched, over 2 s of passes; -1 without a window.
double fast_forward_fps(const char* rom, SettingsStore settings, int client_w, int client_h) {
    GameLoop loop(loop_options(rom), std::move(settings));
    loop.set_up();
    if (!loop.window().running) return -1;
    settle_client(loop, client_w, client_h);
    loop.window().fast_forward_latch = true;
    for (int i = 0; i < 10 && !loop.stopped(); ++i) loop.pass();  // the ring fills its first slots
    const uint64_t t0 = kqp::monotonic_ns();
    const uint64_t f0 = loop.frame_counter();
    while (seconds_since(t0) < 2.0 && !loop.stopped()) loop.pass();
    const double fps = static_cast<double>(loop.frame_counter() - f0) / seconds_since(t0);
    loop.tear_down();
    return fps;
}

// The pass with the rewind history ticking at the default interval against the pass without it.
void rewind_share(const char* rom) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kestrune-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string on = (dir / "on.ini").string(), off = (dir / "off.ini").string();
    std::ofstream(on) << "[Rewind]\nenabled = 1\n";
    std::ofstream(off) << "[Rewind]\nenabled = 0\n";
    ::setenv("KQ_PERF", "1", 1);
    PassWork with, without;
    const int rounds = 3;
    for (int r = 0; r < rounds; ++r) {  // interleaved, so drifts of the machine hit both
        const PassWork a = pass_work(rom, on, 4), b = pass_work(rom, off, 4);
        with.work_ms += a.work_ms / rounds;
        with.rewind_ms += a.rewind_ms / rounds;
        without.work_ms += b.work_ms / rounds;
        without.rewind_ms += b.rewind_ms / rounds;
    }
    ::unsetenv("KQ_PERF");
    fs::remove_all(dir);
    std::printf("(d) normal pass work with the rewind history (interval 20): %.3f ms, without: %.3f ms, "
                "ratio %.4f\n",
                with.work_ms, without.work_ms, without.work_ms > 0 ? with.work_ms / without.work_ms : 0.0);
    std::printf("    rewind phase with: %.4f ms, without: %.4f ms; its share of the pass with it: %.4f\n",
                with.rewind_ms, without.rewind_ms, with.work_ms > 0 ? with.rewind_ms / with.work_ms : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    const char* rom = KQ_BUILD_DIR "/demo/demo.gba";
    int client_w = 0, client_h = 0;
    for (int i = 1; i < argc; ++i) {
        char x = 0, tail = 0;
        if (std::strncmp(argv[i], "--client=", 9) == 0) {
            if (std::sscanf(argv[i] + 9, "%d%c%d%c", &client_w, &x, &client_h, &tail) != 3 || x != 'x' ||
                client_w <= 0 || client_h <= 0) {
                std::fprintf(stderr, "bad client size '%s' (want WxH, e.g. 960x640)\n", argv[i] + 9);
                return 1;
            }
        } else {
            rom = argv[i];
        }
    }
    const double raw = raw_emulation_fps(rom);
    std::printf("(a) raw emulation: %.0f frames/s (%.1fx the console)\n", raw, raw / 59.7275);

    {
        // Fast-forward with the rewind history on (the default) and off, in alternating runs so
        // drifts of the machine hit both; medians of the runs.
        namespace fs = std::filesystem;
        const fs::path dir = fs::temp_directory_path() / ("kestrune-bench-ff-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const std::string off = (dir / "off.ini").string();
        std::ofstream(off) << "[Rewind]\nenabled = 0\n";
        std::vector<double> on_rates, off_rates;
        for (int round = 0; round < 5; ++round) {
            for (bool rewind : {true, false}) {
                const double rate = fast_forward_fps(rom, rewind ? bench_settings() : SettingsStore(off), client_w,
                                                     client_h);
                if (rate < 0) {
                    std::printf("no window: run under a display (xvfb-run -a)\n");
                    fs::remove_all(dir);
                    return 1;
                }
                (rewind ? on_rates : off_rates).push_back(rate);
            }
        }
        fs::remove_all(dir);
        const double on = median(on_rates), ff_off = median(off_rates);
        std::printf("(b) loop with fast-forward latched, rewind on: %.0f emulated frames/s; rewind off: %.0f "
                    "(medians of 5 runs of 2 s)\n",
                    on, ff_off);
        std::printf("    rewind on / rewind off = %.3f\n", ff_off > 0 ? on / ff_off : 0.0);
        std::printf("    fast-forward / raw core: %.3f with rewind on, %.3f with it off (share of raw speed kept "
                    "by the whole pass)\n",
                    on / raw, ff_off / raw);
    }
    for (bool vsync : {true, false}) {
        GameLoop loop(loop_options(rom), bench_settings());
        loop.set_up();
        settle_client(loop, client_w, client_h);
        loop.window().set_vsync(vsync);
        std::vector<double> periods;
        uint64_t last = kqp::monotonic_ns();
        for (int i = 0; i < 600 && !loop.stopped(); ++i) {
            loop.pass();
            const uint64_t t = kqp::monotonic_ns();
            if (i > 0) periods.push_back(static_cast<double>(t - last) / 1e6);
            last = t;
        }
        double mean = 0;
        for (double p : periods) mean += p;
        mean /= static_cast<double>(periods.size());
        std::vector<double> dev;
        for (double p : periods) dev.push_back(std::fabs(p - 16.742706));
        std::sort(dev.begin(), dev.end());
        const double p99 = dev[static_cast<size_t>(0.99 * static_cast<double>(dev.size() - 1))];
        std::printf("(c) pacing at 1x, display wait %s, over %zu passes: mean period %.4f ms (target 16.7427 ms, "
                    "ratio %.5f), 99th-percentile deviation %.3f ms\n",
                    vsync ? "on" : "off", periods.size(), mean, mean / 16.742706, p99);
        loop.tear_down();
    }
    rewind_share(rom);
    // (e) The 1x run as a player sees it, nearest and bilinear (the filter after the first
    // settings save), picture over the whole client: process CPU per pass against the
    // emulation's own cost per frame.
    for (int filter : {0, 1}) {
        GameLoop loop(loop_options(rom), bench_settings());
        loop.set_up();
        Win32Window& w = loop.window();
        w.set_sidebar(false);
        w.set_video_filter(filter);
        w.set_vsync(true);
        settle_client(loop, client_w, client_h);
        const kqp::Size client = w.handle()->client_size();
        // The first passes fill the rewind ring up to its window; the later ones run at its
        // steady depth, where each capture replaces the snapshot that ages out.
        for (const char* phase : {"from set-up      ", "at steady rewind"}) {
            const int passes = 600;
            const uint64_t t0 = kqp::monotonic_ns();
            const double c0 = process_cpu_seconds();
            int done = 0;
            for (; done < passes && !loop.stopped(); ++done) loop.pass();
            if (done == 0) continue;
            const double wall = seconds_since(t0), cpu = process_cpu_seconds() - c0;
            const double cpu_ms = 1000.0 * cpu / done, emu_ms = raw > 0 ? 1000.0 / raw : 0;
            std::printf("(e) 1x, %s, %dx%d client, %d passes %s: pass %.3f ms, process CPU %.3f ms per pass = "
                        "%.2f %% of one core, %.1fx the emulation's %.3f ms\n",
                        filter == 0 ? "nearest " : "bilinear", client.w, client.h, done, phase, 1000.0 * wall / done,
                        cpu_ms, 100.0 * cpu / wall, emu_ms > 0 ? cpu_ms / emu_ms : 0, emu_ms);
        }
        loop.tear_down();
    }
    return 0;
}
