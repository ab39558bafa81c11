// Cost of the snapshot histories on the demo cartridge: one capture and one restore against one
// emulated frame, the frame loop with the rewind history ticking against the loop without it,
// and the bytes the history reports against the growth of the resident set. Captures into kept
// buffers (the adapters' spares) are measured side by side with captures into fresh files (no
// spares kept, as before the spares existed).
// Run: build/bench/bench_snapshot_history [demo.gba]
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "backend/mgba_layer.h"
#include "backend/snapshot_adapters.h"
#include "core/console.h"
#include "core/snapshot_history.h"
#include "platform/process.h"

namespace {

struct Core {
    std::vector<uint32_t> video = std::vector<uint32_t>(240 * 160);
    std::vector<int16_t> audio = std::vector<int16_t>(8192);
    mCore* core = nullptr;
    GbaKeys keys_at(int i) const { return static_cast<GbaKeys>((i / 8) % 2 ? 0x10 : 0x80); }
    void frame(int i) {
        kq_mgba_run_frame(core, keys_at(i));
        kq_mgba_read_audio(core, audio.data(), 4096);
    }
};

uint64_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4096;
}

// Nanoseconds per call of `body`, over `n` calls.
template <typename F>
double ns_per(int n, F body) {
    const uint64_t t0 = kqp::monotonic_ns();
    for (int i = 0; i < n; ++i) body(i);
    return static_cast<double>(kqp::monotonic_ns() - t0) / n;
}

void memory_figures(Core& c, int32_t capacity) {
    malloc_trim(0);
    const uint64_t before = resident_bytes();
    {
        RewindHistory history(capacity, 1, 1000000);
        history.callbacks = snapshot_callbacks_for(c.core);
        for (int i = 0; i < capacity; ++i) {
            c.frame(i);
            history.tick();
        }
        const uint64_t grown = resident_bytes() - before;
        std::printf("(d) %4d snapshots: bytes_held %8.1f KB, resident growth %8.1f KB, growth/held %.3f\n", capacity,
                    static_cast<double>(history.bytes_held()) / 1024.0, static_cast<double>(grown) / 1024.0,
                    static_cast<double>(grown) / static_cast<double>(history.bytes_held()));
        // The full ring overwriting its oldest for another round: nothing more may stay resident.
        for (int i = 0; i < capacity; ++i) {
            c.frame(i);
            history.tick();
        }
        const uint64_t steady = resident_bytes() - before;
        std::printf("    after %4d more: bytes_held %8.1f KB, resident growth %8.1f KB, growth/held %.3f\n", capacity,
                    static_cast<double>(history.bytes_held()) / 1024.0, static_cast<double>(steady) / 1024.0,
                    static_cast<double>(steady) / static_cast<double>(history.bytes_held()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* rom = argc > 1 ? argv[1] : KQ_BUILD_DIR "/demo/demo.gba";
    Core c;
    c.core = kq_mgba_create(rom, c.video.data(), 240);
    if (c.core == nullptr) {
        std::printf("cannot boot %s\n", rom);
        return 1;
    }
    kq::ConsoleCapture quiet;  // the armed lines
    for (int i = 0; i < 120; ++i) c.frame(i);

    // Memory first, before the timing runs leave freed blocks for the allocator to reuse.
    memory_figures(c, 240);
    memory_figures(c, 1200);

    const int frames = 3000;
    const double frame_ns = ns_per(frames, [&](int i) { kq_mgba_run_frame(c.core, c.keys_at(i)); });
    std::vector<void*> snaps(200);
    const double restore_ns = [&] {
        for (size_t i = 0; i < snaps.size(); ++i) {
            snaps[i] = kq_mgba_capture_snapshot(c.core);
            kq_mgba_run_frame(c.core, 0);
        }
        return ns_per(200, [&](int i) {
            kq_mgba_restore_snapshot(c.core, static_cast<VFile*>(snaps[static_cast<size_t>(i)]));
        });
    }();
    const double free_ns = ns_per(200, [&](int i) { kq_mgba_free_snapshot(static_cast<VFile*>(snaps[static_cast<size_t>(i)])); });
    std::printf("(a) one frame %.1f us; restore %.1f us (ratio %.3f), free %.2f us\n", frame_ns / 1000,
                restore_ns / 1000, restore_ns / frame_ns, free_ns / 1000);

    // A capture into a full ring (interval 1), which frees its oldest after each capture, with the
    // spares kept and with none: frames alone and frames each followed by a capture, in
    // alternating blocks, so the capture's cost is their difference.
    const size_t kept = snapshot_spares().limit();
    double plain_ns[2] = {0, 0}, with_capture_ns[2] = {0, 0};  // [0] fresh files, [1] kept buffers
    const int blocks = 10;
    for (int block = 0; block < blocks; ++block) {
        for (int reuse = 0; reuse < 2; ++reuse) {
            snapshot_spares().set_limit(reuse ? kept : 0);
            RewindHistory ring(20, 1, 1000000);
            ring.callbacks = snapshot_callbacks_for(c.core);
            for (int i = 0; i < 40; ++i) {
                kq_mgba_run_frame(c.core, c.keys_at(i));
                ring.capture();
            }
            plain_ns[reuse] += ns_per(100, [&](int i) { kq_mgba_run_frame(c.core, c.keys_at(i)); });
            with_capture_ns[reuse] += ns_per(100, [&](int i) {
                kq_mgba_run_frame(c.core, c.keys_at(i));
                ring.capture();
            });
            ring.clear();
        }
    }
    snapshot_spares().set_limit(kept);
    double capture_ns[2], ratio[2];
    for (int reuse = 0; reuse < 2; ++reuse) {
        capture_ns[reuse] = (with_capture_ns[reuse] - plain_ns[reuse]) / blocks;
        ratio[reuse] = (with_capture_ns[reuse] - plain_ns[reuse]) / plain_ns[reuse];
    }
    std::printf("(a) capture into a fresh file %.1f us (ratio to a frame %.3f); into a kept buffer %.1f us "
                "(ratio %.3f); kept/fresh %.3f\n",
                capture_ns[0] / 1000, ratio[0], capture_ns[1] / 1000, ratio[1], capture_ns[1] / capture_ns[0]);

    // The frame loop with and without the history, in alternating blocks so drift hits both.
    RewindHistory history(240, 20, 298);
    history.callbacks = snapshot_callbacks_for(c.core);
    for (int reuse = 1; reuse >= 0; --reuse) {
        snapshot_spares().set_limit(reuse ? kept : 0);
        history.clear();
        // The ring first reaches its steady depth (the window's 298 frames).
        for (int i = 0; i < 320; ++i) {
            c.frame(i);
            history.tick();
        }
        double with_ns = 0, without_ns = 0;
        for (int block = 0; block < 10; ++block) {
            without_ns += ns_per(600, [&](int i) { c.frame(i); });
            with_ns += ns_per(600, [&](int i) {
                c.frame(i);
                history.tick();
            });
        }
        std::printf("(b) %s: frame + audio read: %.1f us without history, %.1f us with it ticking every frame "
                    "(interval 20); with/without %.4f (+%.2f %%)\n",
                    reuse ? "kept buffers" : "fresh files ", without_ns / 10 / 1000, with_ns / 10 / 1000,
                    with_ns / without_ns, (with_ns / without_ns - 1) * 100);
        const double added_ns = (with_ns - without_ns) / 10;  // sums of 10 per-frame means
        std::printf("    added per frame %.1f us = %.3f %% of a pass paced at 1x (16742.7 us)\n", added_ns / 1000,
                    added_ns / 16742706.0 * 100);
        std::printf("    ring: %d of %d snapshots, %.1f KB held\n", history.count(), history.capacity(),
                    static_cast<double>(history.bytes_held()) / 1024.0);
    }
    snapshot_spares().set_limit(kept);
    history.clear();
    kq_mgba_destroy(c.core);
    return 0;
}
