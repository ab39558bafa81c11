// Cost of presenting one frame for each video filter, and of the scalers alone, with each
// figure's share of one 16.74 ms console frame.
//   bench_presenter [--client=WxH] [--filter=nearest|bilinear|scale2x] [benchmark flags]
// The client defaults to 960x640 and every filter is measured unless one is named.
// Presenting needs a display large enough for the client: run under
// xvfb-run -a -s "-screen 0 3900x2700x24" for the largest sizes (the scaler figures need none).
#include <benchmark/benchmark.h>

#include "bench_frame.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/frame_image.h"
#include "core/frame_status.h"
#include "platform/events.h"
#include "platform/gui.h"
#include "shell/scalers.h"
#include "shell/win32_window.h"

namespace {

using kqbench::kFrameNs;
using kqbench::sample_frame;

struct Options {
    int width = 960, height = 640;
    int filter = -1;  // -1: every filter
};
Options options;

const char* const kFilterNames[] = {"nearest", "bilinear", "scale2x"};

// Reads --client=WxH and --filter=NAME (or 0..2); false with a message on anything else.
bool parse_options(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--client=", 9) == 0) {
            char x = 0;
            char tail = 0;
            if (std::sscanf(a + 9, "%d%c%d%c", &options.width, &x, &options.height, &tail) != 3 || x != 'x' ||
                options.width <= 0 || options.height <= 0) {
                std::fprintf(stderr, "bad client size '%s' (want WxH, e.g. 1920x1280)\n", a + 9);
                return false;
            }
        } else if (std::strncmp(a, "--filter=", 9) == 0) {
            options.filter = -1;
            for (int f = 0; f < 3; ++f)
                if (std::strcmp(a + 9, kFilterNames[f]) == 0 || (a[9] == char('0' + f) && a[10] == 0)) options.filter = f;
            if (options.filter < 0) {
                std::fprintf(stderr, "bad filter '%s' (want nearest, bilinear or scale2x)\n", a + 9);
                return false;
            }
        } else {
            std::fprintf(stderr, "unknown argument '%s'\n", a);
            return false;
        }
    }
    return true;
}

Win32Window* shared_window() {
    static Win32Window* window = [] {
        if (!kqp::gui_available()) return static_cast<Win32Window*>(nullptr);
        auto* w = new Win32Window(options.width, options.height, Win32Window::kDefaultTitle,
                                  SettingsStore("/nonexistent/kestrune-bench/config.ini"));
        if (!w->running) return static_cast<Win32Window*>(nullptr);
        w->set_sidebar(false);  // the picture covers the whole client
        const kqp::Size got = w->handle()->client_size();
        if (got.w != options.width || got.h != options.height)
            std::fprintf(stderr, "note: client is %dx%d, not %dx%d (screen too small?)\n", got.w, got.h,
                         options.width, options.height);
        return w;
    }();
    return window;
}

void drain(Win32Window& w) {
    kqp::Event e;
    while (kqp::next_event(e)) {
        if (e.type != kqp::Event::Type::Quit) w.dispatch_event(e);
    }
}

void BM_PresentFrame(benchmark::State& state, int filter) {
    Win32Window* w = shared_window();
    if (w == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    w->set_video_filter(filter);
    w->set_vsync(true);
    const FrameImage& frame = sample_frame();
    FrameStatus status;
    // Each frame is presented and then painted (the wait returns after the toolkit's paint),
    // so work done at paint time is counted too; the CPU column is the figure to compare.
    for (auto _ : state) {
        w->present_frame(&frame, &status);
        w->wait_vsync();
        drain(*w);
    }
}

void BM_ScaleBilinear2x(benchmark::State& state) {
    const FrameImage& frame = sample_frame();
    std::vector<uint32_t> out(size_t(480) * 320);
    for (auto _ : state) {
        scale_bilinear_2x(frame.pixels.data(), 240, 160, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ScaleBilinear2x)->Unit(benchmark::kMicrosecond);

void BM_Scale2x(benchmark::State& state) {
    const FrameImage& frame = sample_frame();
    std::vector<uint32_t> out(size_t(480) * 320);
    for (auto _ : state) {
        scale_scale2x(frame.pixels.data(), 240, 160, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Scale2x)->Unit(benchmark::kMicrosecond);

void BM_UpscaleInteger4x(benchmark::State& state) {
    const FrameImage& frame = sample_frame();
    std::vector<uint32_t> out(size_t(960) * 640);
    for (auto _ : state) {
        upscale_integer(frame.pixels.data(), out.data(), 240, 160, 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_UpscaleInteger4x)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then each figure as a share of one console frame.
class ShareReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
            results_.push_back({run.benchmark_name(), run.cpu_accumulated_time * 1e9 / double(run.iterations)});
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nCPU per frame at a %dx%d client (share of a 16.74 ms console frame):\n", options.width,
                    options.height);
        const std::pair<const char*, const char*> labels[] = {
            {"BM_PresentFrame/filter:0", "present, nearest"},  {"BM_PresentFrame/filter:1", "present, bilinear 2x"},
            {"BM_PresentFrame/filter:2", "present, Scale2x"},  {"BM_ScaleBilinear2x", "bilinear 2x scaler alone"},
            {"BM_Scale2x", "Scale2x scaler alone"},            {"BM_UpscaleInteger4x", "upscale_integer x4 alone"},
        };
        for (const auto& [name, ns] : results_) {
            std::string label = name;
            for (const auto& [bench, text] : labels)
                if (name == bench) label = text;
            std::printf("  %-36s %9.1f us  %6.2f %%\n", label.c_str(), ns / 1000.0, 100.0 * ns / kFrameNs);
        }
    }

private:
    std::vector<std::pair<std::string, double>> results_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!parse_options(argc, argv)) return 1;
    for (int f = 0; f < 3; ++f) {
        if (options.filter >= 0 && options.filter != f) continue;
        benchmark::RegisterBenchmark(("BM_PresentFrame/filter:" + std::to_string(f)).c_str(), BM_PresentFrame, f)
            ->Unit(benchmark::kMicrosecond);
    }
    ShareReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
