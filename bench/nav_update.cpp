// Cost of one MapNavigator::update per loop pass, as a share of a console frame (1/59.7275 s).
// Scripted memory with 128 sprites on screen, plus the demo cartridge when it is built.
// Prints figures only.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/map_view.h"
#include "bench_frame.h"
#include "backend/mgba_layer.h"
#include "backend/mgba_probe_backend.h"
#include "backend/probe_backend.h"
#include "nav/map_navigator.h"
#include "platform/process.h"

namespace {

using kqbench::kFrameNs;
// The key mask held as the D-pad in the "Right held" runs.
constexpr GbaKeys kRight = 0x010;

// A probe backend over plain vectors: read16 answers from the io map and gives 0 for any address
// never set, and both writes are dropped, so the scripted memory stays fixed unless the benchmark
// itself changes it.
struct ScriptedProbe : kq::ProbeBackend {
    std::vector<uint8_t> oam_bytes = std::vector<uint8_t>(1024);
    std::vector<uint8_t> ewram = std::vector<uint8_t>(256 * 1024);
    std::vector<uint8_t> iwram_bytes = std::vector<uint8_t>(32 * 1024);
    std::map<uint32_t, uint16_t> io;
    bool available() override { return true; }
    const uint8_t* oam() override { return oam_bytes.data(); }
    const uint8_t* wram(size_t& size) override {
        size = ewram.size();
        return ewram.data();
    }
    const uint8_t* iwram(size_t& size) override {
        size = iwram_bytes.size();
        return iwram_bytes.data();
    }
    uint32_t read16(uint32_t address) override {
        const auto it = io.find(address);
        return it == io.end() ? 0 : it->second;
    }
    void write8(uint32_t, uint8_t) override {}
    void write16(uint32_t, uint16_t) override {}

    // 128 visible 16x16 sprites, each its own (tile, palette) pair, shifted by `dx`.
    void place_sprites(int dx) {
        for (int i = 0; i < 128; ++i) {
            const int x = 20 + (i % 12) * 16 + dx;
            const int y = (i / 12) * 14;
            // Entry i=13 with dx=8 gives x=20+16+8=44 and y=14, so a0=14, a1=44|0x4000 and
            // a2=13|(13<<12).
            const uint16_t a0 = static_cast<uint16_t>(y & 0xFF);
            const uint16_t a1 = static_cast<uint16_t>((x & 0x1FF) | (1 << 14));
            const uint16_t a2 = static_cast<uint16_t>(i | ((i % 16) << 12));
            const uint16_t attrs[3] = {a0, a1, a2};
            // Each OAM entry is 8 bytes; only its first three halfwords are written.
            std::memcpy(oam_bytes.data() + 8 * i, attrs, sizeof attrs);
        }
    }
};

// The map context is gated on the predicate at 0x02000100, which is EWRAM offset 0x100, the byte
// scripted_run sets to 1 or 2. The cursor pair points at IWRAM offsets 0x200 and 0x202; leaving it
// out gives the run reported as the OAM fallback.
SymbolTable scripted_table(bool cursor_addresses) {
    SymbolTable t;
    t.sha1 = "bench";
    NavContext map;
    map.id = NavContextId::MapView;
    map.predicates = {{0x02000100, 1}};
    map.scroll_bg = 2;
    t.contexts.push_back(map);
    if (cursor_addresses) t.cursor = {0x03000200, 0x03000202};
    return t;
}

void report(const char* what, double ns_per_update) {
    std::printf("%-58s %8.0f ns/update  %.4f %% of a console frame\n", what, ns_per_update,
                100.0 * ns_per_update / kFrameNs);
}

// Times `passes` updates on scripted memory; the sprites move by 8 pixels every pass.
double scripted_run(bool cursor_addresses, bool map_shown, GbaKeys dpad, int passes) {
    ScriptedProbe probe;
    probe.ewram[0x100] = map_shown ? 1 : 2;
    probe.iwram_bytes[0x200] = 5;
    probe.iwram_bytes[0x202] = 5;
    // Horizontal scroll of 8 for background 2, the context's scroll_bg; 0x04000018 is the BG2
    // horizontal offset register.
    probe.io[0x04000018] = 8;
    MapNavigator nav(&probe);
    SymbolTable table = scripted_table(cursor_addresses);
    nav.table.move_assign(table);

    InputFrame in;
    in.sample_count = 1;
    in.samples[0].present = 1;
    in.samples[0].inside = 1;
    in.dpad_held = dpad;
    uint64_t total = 0;
    GbaKeys sink = 0;
    // Only nav.update is timed; placing the sprites and moving the pointer stay outside the
    // measured span.
    for (int p = 0; p < passes; ++p) {
        probe.place_sprites((p % 2) * 8);
        // The pointer sweeps x over 40..199 and y over 30..129, and reports a move on every fifth
        // pass.
        in.samples[0].x = 40 + (p * 7) % 160;
        in.samples[0].y = 30 + (p * 3) % 100;
        in.samples[0].moved = (p % 5) == 0;
        const uint64_t t0 = kqp::monotonic_ns();
        // The keys are ORed into sink and tested below, so every update's result stays in use.
        sink |= nav.update(in);
        total += kqp::monotonic_ns() - t0;
    }
    if (sink == 0xFFFF) std::printf("\n");
    // Mean nanoseconds per update; passes must be above zero.
    return static_cast<double>(total) / passes;
}

double demo_run(const char* rom, int passes) {
    std::vector<uint32_t> video(240 * 160);
    mCore* core = kq_mgba_create(rom, video.data(), 240);
    // -1 tells main that the cartridge could not be loaded.
    if (core == nullptr) return -1;
    kq::MgbaProbeBackend probe;
    probe.attach(core);
    MapNavigator nav(&probe);
    SymbolTable table = scripted_table(true);
    // Context 0 is the map context pushed by scripted_table.
    table.contexts[0].indicator_tile = 4;
    table.contexts[0].indicator_palette = 1;
    nav.table.move_assign(table);
    // Sixty frames with no keys run before any update is timed.
    for (int i = 0; i < 60; ++i) kq_mgba_run_frame(core, 0);

    InputFrame in;
    in.sample_count = 1;
    in.samples[0].present = 1;
    in.samples[0].inside = 1;
    uint64_t total = 0;
    for (int p = 0; p < passes; ++p) {
        // The pointer wanders over the map so the cursor keeps walking.
        in.samples[0].x = (p / 90) % 2 ? 40 : 200;
        in.samples[0].y = (p / 150) % 2 ? 30 : 130;
        in.samples[0].moved = (p % 90) == 0;
        const uint64_t t0 = kqp::monotonic_ns();
        // The map-view flag is computed inside the timed span; the emulated frame below is outside
        // it.
        nav.map_cursor_active = compute_map_view(probe, nav.table.cursor.x_addr, nav.table.cursor.y_addr);
        const GbaKeys keys = nav.update(in);
        total += kqp::monotonic_ns() - t0;
        kq_mgba_run_frame(core, keys);
    }
    kq_mgba_destroy(core);
    return static_cast<double>(total) / passes;
}

}  // namespace

int main(int argc, char** argv) {
    const int passes = 20000;
    std::printf("console frame: %.0f ns\n", kFrameNs);
    report("exact mode, 128 sprites, tracker idle (no D-pad held)", scripted_run(true, true, 0, passes));
    report("OAM fallback, 128 moving sprites learned (Right held)", scripted_run(false, true, kRight, passes));
    report("exact mode, 128 moving sprites learned (Right held)", scripted_run(true, true, kRight, passes));
    report("gate closed (list menu)", scripted_run(true, false, 0, passes));
    // The first argument, when given, replaces the built demo cartridge.
    const char* rom = argc > 1 ? argv[1] : KQ_BUILD_DIR "/demo/demo.gba";
    const double demo = demo_run(rom, 3000);
    if (demo >= 0) report("demo cartridge, map-view flag + update (frames excluded)", demo);
    else std::printf("demo cartridge not found: %s\n", rom);
    return 0;
}
