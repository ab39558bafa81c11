// Cost per pass of the tactical displays: the frame overlays, the side panel, and the
// front-end drawing of a 1x pass at a 960 x 640 client (overlays, Scale2x, the stretch into the
// picture rectangle, side panel; without the emulator, the window's paint and the waits), each as a
// share of one console frame (1 / 59.7275 s). These need no display; the whole front-end work
// of a 1x pass in a real window does: xvfb-run -a build/bench/bench_displays
#include <benchmark/benchmark.h>

#include "bench_frame.h"

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/frame_audio.h"
#include "app/frame_overlays.h"
#include "app/map_view.h"
#include "app/speed_meter.h"
#include "backend/mgba_layer.h"
#include "backend/mgba_probe_backend.h"
#include "backend/probe_state_update.h"
#include "core/frame_image.h"
#include "core/frame_status.h"
#include "core/hud_probe.h"
#include "platform/gui.h"
#include "platform/process.h"
#include "platform/surface.h"
#include "shell/overlays.h"
#include "shell/scalers.h"
#include "shell/side_panel.h"
#include "shell/view_layout.h"
#include "shell/wave_out_audio.h"
#include "shell/win32_window.h"

namespace {

using kqbench::kFrameNs;
using kqbench::sample_frame;

// A busy status: every optional section shown.
FrameStatus sample_status(uint64_t frame) {
    FrameStatus s;
    s.map_view = true;
    s.cursor_known = true;
    s.cursor_x = 12;
    s.cursor_y = 7;
    s.undo_depth = 4;
    s.undo_capacity = 10;
    s.rewind_depth = 512;
    s.rewind_window_seconds = 60;
    s.fps = 59.7;
    s.speed_percent = 99.9;
    s.frames = frame;
    s.recording = true;
    s.replay_frame = static_cast<uint32_t>(frame);
    s.keys = 0x0041;
    s.cheat_count = 3;
    s.forecast = build_forecast(3, 7, 8, 2);
    return s;
}

ProbeState sample_probe() {
    ProbeState p;
    p.cursor_found = true;
    p.cursor_x = 12;
    p.cursor_y = 7;
    return p;
}

void draw_overlays(FrameImage& f, const ProbeState& probe, uint64_t frame) {
    draw_tile_brackets(f.pixels.data(), f.width, f.height, 7, 4, 8, 0, kTileBracketColour);
    draw_mouse_arrow(f.pixels.data(), f.width, f.height, 120, 70);
    draw_tactical_hud(f.pixels.data(), f.width, f.height, probe);
    draw_input_display(f.pixels.data(), f.width, f.height, 0x0041, frame, true, false);
}

void BM_Overlays(benchmark::State& state) {
    FrameImage f = sample_frame();
    const ProbeState probe = sample_probe();
    uint64_t frame = 100000;
    for (auto _ : state) {
        draw_overlays(f, probe, ++frame);
        benchmark::DoNotOptimize(f.pixels.data());
    }
}
BENCHMARK(BM_Overlays)->Unit(benchmark::kMicrosecond);

void BM_SidebarLines(benchmark::State& state) {
    uint64_t frame = 100000;
    for (auto _ : state) {
        auto lines = build_sidebar_lines(sample_status(++frame));
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_SidebarLines)->Unit(benchmark::kMicrosecond);

void BM_SidePanel(benchmark::State& state) {
    const ViewRect panel = compute_sidebar_layout(960, 640, true, 0).sidebar;
    SidePanelCache cache;
    uint64_t frame = 100000;
    for (auto _ : state) {
        const kqp::Surface* s = update_sidebar_panel(cache, sample_status(++frame), panel.width, panel.height);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_SidePanel)->Unit(benchmark::kMicrosecond);

void BM_FrontEndPass(benchmark::State& state) {
    const ViewLayout layout = compute_sidebar_layout(960, 640, true, 0);
    const ViewRect& p = layout.picture;
    // The picture-sized image the window stretches into when the picture is no whole multiple.
    auto target = kqp::Surface::create(p.width, p.height);
    SidePanelCache cache;
    const ProbeState probe = sample_probe();
    std::vector<uint32_t> scratch(size_t(480) * 320);
    FrameImage f;
    uint64_t frame = 100000;
    for (auto _ : state) {
        // The core's picture arrives with red and blue swapped.
        const std::vector<uint32_t>& in = sample_frame().pixels;
        for (size_t i = 0; i < in.size(); ++i) {
            const uint32_t v = in[i];
            f.pixels[i] = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
        }
        draw_overlays(f, probe, ++frame);
        scale_scale2x(f.pixels.data(), f.width, f.height, scratch.data());
        target->stretch_nearest({0, 0, p.width, p.height}, scratch.data(), 480, 320);
        const ViewRect& r = layout.sidebar;
        benchmark::DoNotOptimize(update_sidebar_panel(cache, sample_status(frame), r.width, r.height));
    }
}
BENCHMARK(BM_FrontEndPass)->Unit(benchmark::kMicrosecond);

// Everything a 1x pass does on the demo cartridge but emulate the frame and wait: event pump and
// input poll, map-view flag, probe state, game audio level, sound out, speed, picture copy,
// overlays, status, and presenting with Scale2x, the side panel, the HUD and the input display
// on, at a 960 x 640 client. The emulated frame runs with the timer paused.
void BM_WholeFrontEndPass(benchmark::State& state) {
    if (!kqp::gui_available()) {
        state.SkipWithError("no display");
        return;
    }
    Win32Window window(960, 640, Win32Window::kDefaultTitle, SettingsStore("/nonexistent/kestrune-bench/config.ini"));
    if (!window.running) {
        state.SkipWithError("no window");
        return;
    }
    window.set_video_filter(2);
    window.set_input_display(true);
    std::vector<uint32_t> video(size_t(240) * 160);
    mCore* core = kq_mgba_create(KQ_BUILD_DIR "/demo/demo.gba", video.data(), 240);
    if (core == nullptr) {
        state.SkipWithError("no demo cartridge");
        return;
    }
    kq::MgbaProbeBackend probe;
    probe.attach(core);
    WaveOutAudio audio;
    FrameAudio sound;
    SpeedMeter speed;
    ProbeState probe_state;
    FrameImage frame;
    uint64_t frames = 0;
    speed.restart(kqp::monotonic_ns(), 0);
    for (int i = 0; i < 60; ++i) kq_mgba_run_frame(core, 0);  // past the boot, onto the map

    for (auto _ : state) {
        GbaKeys keys = 0;
        if (!window.pump_events(keys)) break;
        const bool map_view = compute_map_view(probe, 0x03000200, 0x03000202);  // the demo's cursor
        update_probe_state(probe_state, probe);
        sound.read_game_level(probe);
        state.PauseTiming();
        kq_mgba_run_frame(core, keys);
        state.ResumeTiming();
        ++frames;
        sound.emit(core, audio, false, 0);
        window.set_speed_indicator(0);
        speed.update(kqp::monotonic_ns(), frames);
        copy_core_pixels(video.data(), frame.pixels.data(), frame.pixels.size());
        OverlayState overlays;
        overlays.map_view = map_view;
        overlays.show_hud = window.display().show_hud;
        overlays.input_display = window.display().input_display;
        overlays.keys = keys;
        overlays.frame_counter = frames;
        draw_frame_overlays(frame, overlays, window.input, probe, probe_state);
        FrameStatus status;
        status.map_view = map_view;
        status.cursor_known = probe_state.cursor_found;
        status.cursor_x = probe_state.cursor_x;
        status.cursor_y = probe_state.cursor_y;
        status.fps = speed.fps();
        status.speed_percent = speed.speed_percent();
        status.frames = frames;
        status.keys = keys;
        status.forecast = probe_state.forecast;
        window.present_frame(&frame, &status);
    }
    kq_mgba_destroy(core);
}
BENCHMARK(BM_WholeFrontEndPass)->Unit(benchmark::kMicrosecond);

class ShareReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
            results_.push_back({run.benchmark_name(), run.real_accumulated_time * 1e9 / double(run.iterations)});
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nPer pass (share of a %.2f ms console frame):\n", kFrameNs / 1e6);
        const std::pair<const char*, const char*> labels[] = {
            {"BM_Overlays", "overlays (brackets, arrow, HUD, input)"},
            {"BM_SidebarLines", "side panel lines alone"},
            {"BM_SidePanel", "side panel brought up to date"},
            {"BM_FrontEndPass", "1x pass drawing, Scale2x, 960x640"},
            {"BM_WholeFrontEndPass", "whole 1x pass but emulation and waits"},
        };
        double overlays = 0, panel = 0;
        for (const auto& [name, ns] : results_) {
            std::string label = name;
            for (const auto& [bench, text] : labels)
                if (name == bench) label = text;
            if (name == "BM_Overlays") overlays = ns;
            if (name == "BM_SidePanel") panel = ns;
            std::printf("  %-40s %9.1f us  %6.2f %%\n", label.c_str(), ns / 1000.0, 100.0 * ns / kFrameNs);
        }
        if (overlays > 0 && panel > 0)
            std::printf("  %-40s %9.1f us  %6.2f %%\n", "panel and overlays together", (overlays + panel) / 1000.0,
                        100.0 * (overlays + panel) / kFrameNs);
    }

private:
    std::vector<std::pair<std::string, double>> results_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ShareReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
