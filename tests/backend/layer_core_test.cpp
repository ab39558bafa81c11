// The layer on a live core running the tiny test cartridge.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "backend/mgba_compat.h"

#include <mgba/core/log.h>

#include "backend/mgba_layer.h"
#include "backend/mgba_probe_backend.h"
#include "backend/oam_sprite.h"
#include "core/console.h"
#include "fake_core.h"
#include "png_state.h"
#include "../core/replay_fixture.h"
#include "test_rom.h"
#include "test_support.h"

namespace {

namespace rom = kqtest::rom;

// Joins two halfwords little-endian: 0x1234 at `address` and 0x0001 at address + 2 give
// 0x00011234.
uint32_t read32(mCore* core, uint32_t address) {
    return kq_mgba_read16(core, address) | (kq_mgba_read16(core, address + 2) << 16);
}

// Sorted, so the result can be compared with a fixed list whatever order the directory iteration
// yields.
std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a fresh temporary folder holding the test cartridge and a core that draws
// 240-pixel rows into video_.
class LayerCore : public testing::Test {
protected:
    void SetUp() override {
        rom_path_ = rom::write(dir_.file("test.gba"));
        core_ = kq_mgba_create(rom_path_.c_str(), video_.data(), 240);
        ASSERT_NE(core_, nullptr);
    }
    void TearDown() override { kq_mgba_destroy(core_); }

    void run(int frames, GbaKeys keys = 0) {
        for (int i = 0; i < frames; ++i) kq_mgba_run_frame(core_, keys);
    }
    // Copies the block because the pointer refers to live core memory, which later frames
    // overwrite.
    std::vector<uint8_t> iwram_copy() {
        size_t size = 0;
        auto* p = static_cast<const uint8_t*>(kq_mgba_memory_block(core_, "iwram", &size));
        return std::vector<uint8_t>(p, p + size);
    }

    kqtest::TempDir dir_;
    std::string rom_path_;
    std::vector<uint32_t> video_ = std::vector<uint32_t>(240 * 160, 0);
    mCore* core_ = nullptr;
};

// The counter is read after one frame, not at boot, so the later comparison sees the cartridge's
// own loop advancing.
TEST_F(LayerCore, BootsRunsFramesAndTakesKeys) {
    run(1);
    const uint32_t first = read32(core_, rom::kCounterAddr);
    run(3);
    EXPECT_GT(read32(core_, rom::kCounterAddr), first) << "the cartridge's loop runs on";
    EXPECT_EQ(kq_mgba_read8(core_, rom::kMarkerAddr), rom::kMarker);
    EXPECT_EQ(kq_mgba_read16(core_, 0x04000000), rom::kDispcnt);
    // The value the cartridge stores has a 1 for each key not held. Holding A (0x001) and Start
    // (0x008) therefore gives 0x3FF & ~0x009 = 0x3F6.
    EXPECT_EQ(kq_mgba_read16(core_, rom::kKeysAddr), 0x3FFu) << "no key held";

    run(2, 0x0009);  // A and Start
    EXPECT_EQ(kq_mgba_read16(core_, rom::kKeysAddr), 0x3FFu & ~0x0009u);
    run(2, 0x0000);
    EXPECT_EQ(kq_mgba_read16(core_, rom::kKeysAddr), 0x3FFu);

    // The red backdrop reaches the whole buffer, red in the low byte.
    EXPECT_EQ(video_[0] & 0xFFFFFF, 0x0000FFu);
    // Checking the first and last pixels shows that the full 240 x 160 area is written.
    EXPECT_EQ(video_[240 * 160 - 1] & 0xFFFFFF, 0x0000FFu);

    // Writes of both widths land at neighbouring addresses and read back unchanged through the
    // matching reads.
    kq_mgba_write16(core_, rom::kIwram + 0x100, 0xBEEF);
    kq_mgba_write8(core_, rom::kIwram + 0x102, 0x5A);
    EXPECT_EQ(kq_mgba_read16(core_, rom::kIwram + 0x100), 0xBEEFu);
    EXPECT_EQ(kq_mgba_read8(core_, rom::kIwram + 0x102), 0x5Au);

    kq_mgba_reset(core_);
    EXPECT_EQ(read32(core_, rom::kCounterAddr), 0u) << "reset returns to power-on";
}

// Two frames are run first, so the cartridge has filled the counters and sprite that the probe
// reads.
TEST_F(LayerCore, MemoryBlocksAndTheProbe) {
    run(2);
    struct Block {
        const char* name;
        size_t size;
    };
    for (const Block& b : {Block{"oam", 1024}, Block{"wram", 256 * 1024}, Block{"iwram", 32 * 1024}}) {
        SCOPED_TRACE(b.name);
        size_t size = 0;
        EXPECT_NE(kq_mgba_memory_block(core_, b.name, &size), nullptr);
        EXPECT_EQ(size, b.size);
    }
    // The size is preset to a nonzero value to show that a failed lookup writes 0 rather than
    // leaving it as it was.
    size_t size = 5;
    EXPECT_EQ(kq_mgba_memory_block(core_, "no-such-block", &size), nullptr);
    EXPECT_EQ(size, 0u);

    kq::MgbaProbeBackend probe;
    probe.attach(core_);
    // A probe that finds every block it needs prints nothing on stderr.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(probe.available());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    size_t wram_size = 0, iwram_size = 0;
    const uint8_t* wram = probe.wram(wram_size);
    const uint8_t* iwram = probe.iwram(iwram_size);
    EXPECT_EQ(wram_size, 256u * 1024);
    EXPECT_EQ(iwram_size, 32u * 1024);
    // The first word of each block is compared with a bus read at that block's base address.
    // memcpy reads from the byte pointers without alignment concerns.
    uint32_t ewram_counter = 0, iwram_counter = 0;
    std::memcpy(&ewram_counter, wram, 4);
    std::memcpy(&iwram_counter, iwram, 4);
    EXPECT_EQ(ewram_counter, read32(core_, 0x02000000));
    EXPECT_EQ(iwram_counter, read32(core_, rom::kCounterAddr));
    EXPECT_EQ(probe.read16(0x04000000), rom::kDispcnt);

    // Entry 0 is the sprite the cartridge placed, so its decoded fields must match the values the
    // cartridge wrote.
    const OamSprite sprite = decode_oam_entry(probe.oam(), 0);
    EXPECT_EQ(sprite.y, rom::kOamY);
    EXPECT_EQ(sprite.x, rom::kOamX);
    EXPECT_EQ(sprite.tile, rom::kOamTile);
    EXPECT_TRUE(sprite.visible);
}

TEST_F(LayerCore, SaveAndLoadStateFilesRoundTrip) {
    run(5);
    const std::string path = dir_.file("state_0.ss");
    ASSERT_TRUE(kq_mgba_save_state(core_, path.c_str()));
    EXPECT_EQ(folder_entries(dir_.path()), (std::vector<std::string>{"state_0.ss", "test.gba"}))
        << "no temporary file stays behind";
    const uint32_t counter = read32(core_, rom::kCounterAddr);
    // The SRAM byte and the iwram copy are taken right after the save, so they describe the saved
    // moment.
    const uint32_t sram = kq_mgba_read8(core_, rom::kSramAddr);
    const std::vector<uint8_t> iwram = iwram_copy();

    run(7);
    ASSERT_NE(read32(core_, rom::kCounterAddr), counter);
    ASSERT_TRUE(kq_mgba_load_state(core_, path.c_str()));
    EXPECT_EQ(read32(core_, rom::kCounterAddr), counter);
    EXPECT_EQ(kq_mgba_read8(core_, rom::kSramAddr), sram) << "save memory travels with the state";
    EXPECT_EQ(iwram_copy(), iwram);

    // Saving again over the existing file replaces it.
    run(3);
    // Saves over the file written above; loading must then bring back `later`, not the earlier
    // counter.
    ASSERT_TRUE(kq_mgba_save_state(core_, path.c_str()));
    const uint32_t later = read32(core_, rom::kCounterAddr);
    run(2);
    ASSERT_TRUE(kq_mgba_load_state(core_, path.c_str()));
    EXPECT_EQ(read32(core_, rom::kCounterAddr), later);
}

// A state made without save memory restores everything else and keeps the memory the core holds.
TEST_F(LayerCore, AStateCarriesTheSaveMemoryOnlyWhenSavedWithIt) {
    // Both passes reuse the same path, so the second save overwrites the first. The counter comes
    // back in both passes; the SRAM byte comes back only when the state included save memory, and
    // otherwise keeps its current value.
    for (const StateSaveMemory with : {StateSaveMemory::included, StateSaveMemory::left_out}) {
        SCOPED_TRACE(with == StateSaveMemory::included ? "included" : "left out");
        const std::string path = dir_.file("state_1.ss");
        run(5);
        ASSERT_TRUE(kq_mgba_save_state(core_, path.c_str(), with));
        const uint32_t counter = read32(core_, rom::kCounterAddr);
        const uint32_t sram_at_save = kq_mgba_read8(core_, rom::kSramAddr);
        run(7);
        const uint32_t sram_now = kq_mgba_read8(core_, rom::kSramAddr);
        // Requires the cartridge to change SRAM within the 7 frames; without that, the two
        // expectations below could not be told apart.
        ASSERT_NE(sram_now, sram_at_save);
        ASSERT_TRUE(kq_mgba_load_state(core_, path.c_str()));
        EXPECT_EQ(read32(core_, rom::kCounterAddr), counter);
        EXPECT_EQ(kq_mgba_read8(core_, rom::kSramAddr), with == StateSaveMemory::included ? sram_at_save : sram_now);
    }
}

// Damaged state files, at random: one that does not load leaves the game and its save memory as
// they were; one that loads brings a save memory of the cartridge's size that the file holds whole,
// or keeps the cartridge's when the file's table no longer names one. The same for PNG states as
// the library writes them, damaged in the chunks that hold the state or in any chunk's type.
TEST_F(LayerCore, AStateThatDoesNotLoadLeavesTheSaveMemory) {
    const std::string good = dir_.file("good.ss"), bad = dir_.file("bad.ss");
    run(5);
    ASSERT_TRUE(kq_mgba_save_state(core_, good.c_str()));
    // The saved bytes are the source of every damaged copy below.
    const std::string state = kqtest::read_file(good);
    std::vector<uint8_t> in_png;
    // Captured at the same moment as the PNG state, so a PNG that loads can only bring exactly
    // this memory.
    ASSERT_TRUE(kq_mgba_read_save_memory(core_, in_png));
    const std::string png = kqtest::library_png_state(core_, SAVESTATE_SAVEDATA);
    run(7);
    std::vector<uint8_t> before;
    ASSERT_TRUE(kq_mgba_read_save_memory(core_, before));
    ASSERT_FALSE(before.empty());
    // Makes a PNG load that brings in_png distinguishable from one that keeps `before`.
    ASSERT_NE(in_png, before);
    uint32_t counter = read32(core_, rom::kCounterAddr);
    // The core's state, a table of two 16-byte entries, then the save memory.
    const size_t table = state.size() - 32 - before.size();
    // With the cartridge's 0x8000 bytes of save memory, the table starts 0x8020 bytes before the
    // end of the file; this check shows the offset lands on it.
    ASSERT_EQ(state[table], 2);

    // A fixed seed makes every damaged file the same on each run, so a failure can be repeated.
    std::mt19937 rng(30);
    int refused = 0;
    kq::ConsoleCapture console;
    // Loads `bytes`: refused, nothing changes; loaded, the save memory is the cartridge's or one
    // the file holds whole.
    using Holds = std::function<bool(const std::string& file, const std::vector<uint8_t>& save)>;
    // A failed ASSERT here only returns from the lambda, which is why the callers check
    // HasFatalFailure. After a successful load, the good state is reloaded and 7 frames are run,
    // so `before` and `counter` describe a known game again before the next file.
    const auto load = [&](const std::string& bytes, const char* kind, int i, const Holds& holds_whole) {
        kqtest::write_file(bad, bytes);
        std::vector<uint8_t> after;
        if (kq_mgba_load_state(core_, bad.c_str())) {
            ASSERT_TRUE(kq_mgba_read_save_memory(core_, after));
            ASSERT_EQ(after.size(), before.size()) << kind << i;
            ASSERT_TRUE(after == before || holds_whole(bytes, after)) << kind << i;
            // Loaded: back to a known game before the next file.
            ASSERT_TRUE(kq_mgba_load_state(core_, good.c_str()));
            run(7);
            ASSERT_TRUE(kq_mgba_read_save_memory(core_, before));
            counter = read32(core_, rom::kCounterAddr);
            return;
        }
        // A refused file must leave both the save memory and the running game, seen through the
        // counter, exactly as they were.
        ++refused;
        ASSERT_TRUE(kq_mgba_read_save_memory(core_, after));
        ASSERT_TRUE(after == before) << kind << i;
        ASSERT_EQ(read32(core_, rom::kCounterAddr), counter) << kind << i;
    };
    // 500 files, 100 of each of the five kinds chosen by i % 5.
    for (int i = 0; i < 500; ++i) {
        std::string bytes = state;
        switch (i % 5) {
        case 0:  // the header and processor: versions, game, cycles, registers
            // From 1 to 4 random bytes within the first 0x130 bytes.
            for (int n = 1 + rng() % 4; n > 0; --n) bytes[rng() % 0x130] = static_cast<char>(rng());
            break;
        // Any length below the full one, down to an empty file.
        case 1: bytes.resize(rng() % bytes.size()); break;
        case 2:  // a refused header with the save memory part damaged behind it
            bytes[0x10] = static_cast<char>(bytes[0x10] ^ 0x55);
            // The damage falls within the last 0x9000 bytes, which covers the 0x8000 of save
            // memory, the table and the end of the core state.
            for (int n = 1 + rng() % 8; n > 0; --n) bytes[bytes.size() - 1 - rng() % 0x9000] = static_cast<char>(rng());
            break;
        // Cut anywhere from the table's first byte to one byte short of the end.
        case 3: bytes.resize(table + rng() % (bytes.size() - table)); break;  // cut inside the extra data
        case 4:  // the table's bytes: kinds, sizes, places
            for (int n = 1 + rng() % 3; n > 0; --n) {
                const size_t at = table + rng() % 32;
                if (rng() % 2) bytes[at] = static_cast<char>(rng());
                else bytes[at] = static_cast<char>(bytes[at] ^ (1 << rng() % 8));
            }
            break;
        }
        // A damaged table can point at other bytes of the file, so a loaded save memory counts as
        // held whole if its exact bytes appear anywhere in the file.
        load(bytes, "file ", i, [](const std::string& file, const std::vector<uint8_t>& save) {
            return file.find(std::string(save.begin(), save.end())) != std::string::npos;
        });
        // Stops the loop at the first failed ASSERT inside `load`.
        if (HasFatalFailure()) return;
    }
    // At least 300 of the 500 damaged files must be refused, so the loop tests refusals and not
    // mostly loads.
    EXPECT_GT(refused, 300);

    // The PNG state: its picture, then gbAs (the core state) and gbAx (the save memory), then IEND.
    const size_t gbas = kqtest::find_png_chunk(png, "gbAs"), gbax = kqtest::find_png_chunk(png, "gbAx");
    const size_t iend = kqtest::find_png_chunk(png, "IEND");
    ASSERT_LT(gbas, gbax);
    // IEND ends the file: 4 bytes of length, 4 of type, no data and a 4-byte CRC.
    ASSERT_EQ(iend, png.size() - 12);
    // A PNG state may only bring the save memory it was written with; nothing else in it counts.
    const Holds holds_whole = [&](const std::string&, const std::vector<uint8_t>& save) { return save == in_png; };
    // As the library wrote it, it loads and brings its save memory.
    kqtest::write_file(bad, png);
    // The undamaged PNG must load; otherwise every damaged copy would be refused for a reason
    // unrelated to the damage.
    ASSERT_TRUE(kq_mgba_load_state(core_, bad.c_str()));
    std::vector<uint8_t> loaded;
    ASSERT_TRUE(kq_mgba_read_save_memory(core_, loaded));
    ASSERT_TRUE(loaded == in_png);
    ASSERT_TRUE(kq_mgba_load_state(core_, good.c_str()));
    run(7);
    ASSERT_TRUE(kq_mgba_read_save_memory(core_, before));
    counter = read32(core_, rom::kCounterAddr);
    // The count restarts so that the PNG files are judged on their own.
    refused = 0;
    for (int i = 0; i < 400; ++i) {
        std::string bytes = png;
        // Each file damages one of the two state chunks, chosen at random.
        const size_t chunk = rng() % 2 ? gbas : gbax;
        // A whole chunk is its big-endian data length plus 12: 4 bytes of length, 4 of type and 4
        // of CRC.
        const size_t chunk_size = 12 + kqtest::png_be32(png, chunk);
        switch (i % 4) {
        // Cut from the start of gbAs to one byte short of the end.
        case 0: bytes.resize(gbas + rng() % (bytes.size() - gbas)); break;  // cut inside the state's chunks
        case 1:  // flipped bits, as damage on disk
            for (int n = 1 + rng() % 4; n > 0; --n) {
                // Bits are flipped anywhere from the start of gbAs up to, but not including, IEND.
                const size_t at = gbas + rng() % (iend - gbas);
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << rng() % 8));
            }
            break;
        case 2:  // random bytes in a chunk: its length, type, data or CRC
            for (int n = 1 + rng() % 8; n > 0; --n) bytes[chunk + rng() % chunk_size] = static_cast<char>(rng());
            break;
        case 3:  // random bytes in a chunk's data, its CRC put right: only the stream tells
            for (int n = 1 + rng() % 8; n > 0; --n)
                bytes[chunk + 8 + rng() % (chunk_size - 12)] = static_cast<char>(rng());
            // With the CRC recomputed, the chunk passes its check, so only decoding its data can
            // refuse it.
            kqtest::fix_png_chunk_crc(bytes, chunk);
            break;
        }
        load(bytes, "PNG file ", i, holds_whole);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(refused, 300);

    // Each bit of each chunk's type up to IEND, its CRC left: refused, whatever the name turns into.
    refused = 0;
    int flips = 0;
    // Starts after the 8-byte PNG signature and steps over each chunk by its length plus 12, up to
    // and including IEND.
    for (size_t at = 8; at < png.size(); at += 12 + kqtest::png_be32(png, at)) {
        for (int bit = 0; bit < 32; ++bit, ++flips) {
            std::string bytes = png;
            // bit / 8 picks the type byte and bit % 8 the bit in it: bit 13 flips 0x20 in the byte
            // at at + 5.
            bytes[at + 4 + bit / 8] = static_cast<char>(bytes[at + 4 + bit / 8] ^ 1 << bit % 8);
            load(bytes, "PNG type ", flips, holds_whole);
            if (HasFatalFailure()) return;
        }
    }
    // Every single-bit flip of a chunk type must be refused, since its CRC no longer matches.
    EXPECT_EQ(refused, flips);
}

// A state whose save memory is shorter than the cartridge's is refused, whatever the cartridge
// held: nothing of it, a save memory of its own size the game has not used yet, or one in use.
TEST_F(LayerCore, AStateWithAShortSaveMemoryLeavesTheCartridgeAsItWas) {
    // Ten frames make the cartridge use its save memory, so `used` has the cartridge's full size.
    run(10);
    std::vector<uint8_t> used;
    ASSERT_TRUE(kq_mgba_read_save_memory(core_, used));
    ASSERT_EQ(used.size(), 0x8000u);
    const std::string path = dir_.file("short.ss");
    ASSERT_TRUE(kq_mgba_save_state(core_, path.c_str()));
    std::string bytes = kqtest::read_file(path);
    // Same layout as in the test above: the table sits 32 bytes plus the save memory before the
    // end of the file.
    const size_t table = bytes.size() - 32 - used.size();
    ASSERT_EQ(bytes[table], 2);
    bytes[table + 4] = 0, bytes[table + 5] = 1;  // 0x100 bytes of save memory, then the file ends
    // Keeps exactly the 256 bytes the table now names, so the file is well formed apart from its
    // short save memory.
    bytes.resize(table + 32 + 0x100);
    kqtest::write_file(path, bytes);

    struct Case {
        const char* what;
        std::vector<uint8_t> save;  // put in before the game runs
        int frames;                 // then run
    } cases[] = {
        {"no save memory", {}, 0},
        {"an unused save memory of another size", std::vector<uint8_t>(0x100, 0x42), 0},
        {"a save memory in use", {}, 10},
    };
    std::vector<uint32_t> video(240 * 160);
    // Each case boots its own core, so the starting save memory differs while the state file stays
    // the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mCore* core = kq_mgba_create(rom_path_.c_str(), video.data(), 240);
        ASSERT_NE(core, nullptr);
        // An empty `save` means nothing is put in, which gives the "no save memory" case.
        if (!c.save.empty()) ASSERT_TRUE(kq_mgba_load_save_memory(core, c.save.data(), c.save.size()));
        for (int i = 0; i < c.frames; ++i) kq_mgba_run_frame(core, 0);
        std::vector<uint8_t> before, after;
        ASSERT_TRUE(kq_mgba_read_save_memory(core, before));
        const uint32_t counter = read32(core, rom::kCounterAddr);
        kq::ConsoleCapture console;
        EXPECT_FALSE(kq_mgba_load_state(core, path.c_str()));
        // Two lines are expected: first the size mismatch with both sizes, then the general load
        // failure.
        EXPECT_EQ(console.err(), "[mgba] kq_mgba_load_state: " + path +
                                     ": its save memory is 256 bytes, the cartridge's is 32768\n"
                                     "[mgba] kq_mgba_load_state: mCoreLoadStateNamed failed for " + path + "\n");
        ASSERT_TRUE(kq_mgba_read_save_memory(core, after));
        EXPECT_EQ(after.size(), before.size());
        EXPECT_TRUE(after == before);
        EXPECT_EQ(read32(core, rom::kCounterAddr), counter);
        kq_mgba_destroy(core);
    }
}

// The link holds a relative target, which is resolved from the link's own folder.
TEST_F(LayerCore, SavingThroughALinkReplacesItsTarget) {
    std::filesystem::create_directory(dir_.file("slots"));
    const std::string link = dir_.file("state_0.ss"), target = dir_.file("slots/first.ss");
    kqtest::write_file(target, "old");
    std::filesystem::create_symlink("slots/first.ss", link);
    run(5);
    ASSERT_TRUE(kq_mgba_save_state(core_, link.c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "slots/first.ss");
    // More than 1000 bytes shows that a real state replaced the 3-byte "old" content.
    EXPECT_GT(std::filesystem::file_size(target), 1000u);
    EXPECT_EQ(folder_entries(dir_.file("slots")), std::vector<std::string>{"first.ss"});
    // The save leaves no temporary file beside the link or beside the target, and the link stays a
    // link.
    EXPECT_EQ(folder_entries(dir_.path()), (std::vector<std::string>{"slots", "state_0.ss", "test.gba"}));

    const uint32_t counter = read32(core_, rom::kCounterAddr);
    run(4);
    ASSERT_TRUE(kq_mgba_load_state(core_, target.c_str()));
    EXPECT_EQ(read32(core_, rom::kCounterAddr), counter);
}

TEST_F(LayerCore, StateFileFailuresReportOneLine) {
    const std::string missing_folder = dir_.file("missing/state.ss");
    const std::string missing_file = dir_.file("none.ss");
    const std::string garbage = dir_.file("garbage.ss");
    kqtest::write_file(garbage, std::string(64, 'x'));
    const std::string fifo = dir_.file("state_0.ss");
    // The FIFO serves both as a save target, through a link, and as a load source; neither use may
    // open it for waiting I/O.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link_to_fifo = dir_.file("state_1.ss");
    ASSERT_EQ(::symlink(fifo.c_str(), link_to_fifo.c_str()), 0);
    struct Case {
        std::string what;
        bool save;
        std::string path;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"save into a missing folder", true, missing_folder,
         "[mgba] kq_mgba_save_state: VFileOpen failed for " + missing_folder + " (No such file or directory)\n"},
        // Through a link to a FIFO: refused, the FIFO stays.
        {"save onto a FIFO", true, link_to_fifo,
         "[mgba] kq_mgba_save_state: VFileOpen failed for " + link_to_fifo + " (" + fifo + " is not a regular file)\n"},
        {"load a missing file", false, missing_file,
         "[mgba] kq_mgba_load_state: VFileOpen failed for " + missing_file + "\n"},
        {"load a file that is no state", false, garbage,
         "[mgba] kq_mgba_load_state: mCoreLoadStateNamed failed for " + garbage + "\n"},
        // Neither waits for a writer nor reads a device.
        {"load a FIFO", false, fifo, "[mgba] kq_mgba_load_state: VFileOpen failed for " + fifo + "\n"},
        {"load a device", false, "/dev/zero", "[mgba] kq_mgba_load_state: VFileOpen failed for /dev/zero\n"},
        {"load a folder", false, dir_.path(), "[mgba] kq_mgba_load_state: VFileOpen failed for " + dir_.path() + "\n"},
    };
    // Each message is matched as a substring of the captured stderr, so other output in the
    // capture does not fail the check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        const bool ok = c.save ? kq_mgba_save_state(core_, c.path.c_str()) : kq_mgba_load_state(core_, c.path.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok);
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
    }
    // A failed save into a missing folder does not create that folder.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("missing")));
    struct stat st {};
    // After the failed save through the link, the FIFO is still a FIFO and was not replaced by a
    // regular file.
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A disk with no room for the state: the line says so and the old file stays.
TEST_F(LayerCore, StateSaveOnAFullDiskNamesTheReason) {
    const std::string path = dir_.file("state_0.ss");
    kqtest::write_file(path, "old");
    kq::ConsoleCapture console;  // in memory: the limit would cut a captured stream
    {
        // The limit is held only inside this block, so the file can be read back afterwards.
        FileSizeLimit full(16);
        EXPECT_FALSE(kq_mgba_save_state(core_, path.c_str()));
    }
    // The reason in parentheses comes from the write error, so a full disk can be told apart from
    // a missing folder.
    EXPECT_EQ(console.err(), "[mgba] kq_mgba_save_state: VFileOpen failed for " + path + " (File too large)\n");
    EXPECT_EQ(kqtest::read_file(path), "old");
}

// Only the three entries the save path calls are filled; the other members of the fake table stay
// null.
TEST(LayerStateFile, FailedSaveKeepsTheOldFile) {
    // A core whose state the library cannot write: the existing file must survive untouched.
    kqtest::TempDir dir;
    const std::string path = dir.file("state_1.ss");
    kqtest::write_file(path, std::string("previous state"));
    kqtest::FakeCore fake;
    fake.core.stateSize = [](mCore*) -> size_t { return 0; };
    fake.core.saveState = [](mCore*, void*) { return false; };
    fake.core.savedataClone = [](mCore*, void**) -> size_t { return 0; };
    testing::internal::CaptureStderr();
    // The message names the step that failed, which here is the library's write of the state.
    EXPECT_FALSE(kq_mgba_save_state(&fake.core, path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[mgba] kq_mgba_save_state: mCoreSaveStateNamed failed for " + path + "\n");
    EXPECT_EQ(kqtest::read_file(path), "previous state");
    // The folder still holds only the original file, with no leftover temporary file.
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"state_1.ss"});
}

TEST_F(LayerCore, OneSnapshotRestoresTheSameStateTwice) {
    run(4);
    // One snapshot is restored twice below, so restoring must leave the snapshot usable.
    VFile* snapshot = kq_mgba_capture_snapshot(core_);
    ASSERT_NE(snapshot, nullptr);
    const uint32_t counter = read32(core_, rom::kCounterAddr);
    const std::vector<uint8_t> captured = iwram_copy();

    const std::string path = dir_.file("same.ss");
    ASSERT_TRUE(kq_mgba_save_state(core_, path.c_str()));
    // The snapshot holds the same bytes a state file would, so its size equals the file's size.
    EXPECT_EQ(kq_mgba_snapshot_size(snapshot), std::filesystem::file_size(path)) << "one save state";

    run(3);
    ASSERT_TRUE(kq_mgba_restore_snapshot(core_, snapshot));
    const std::vector<uint8_t> first = iwram_copy();
    run(6);
    ASSERT_TRUE(kq_mgba_restore_snapshot(core_, snapshot));
    EXPECT_EQ(read32(core_, rom::kCounterAddr), counter);
    // The first restore and the second both match the iwram captured with the snapshot.
    EXPECT_EQ(first, captured);
    EXPECT_EQ(iwram_copy(), captured);
    kq_mgba_free_snapshot(snapshot);
}

TEST_F(LayerCore, AudioComesOutAt32768Hz) {
    EXPECT_EQ(kq_mgba_audio_sample_rate(core_), 32768u);
    // Left and right samples are interleaved, so one stereo frame of audio takes two entries and a
    // read of at most 4096 frames needs 8192 entries.
    std::vector<int16_t> samples(2 * 4096);
    size_t total = 0;
    bool left = false, right = false;
    const int frames = 120;
    for (int f = 0; f < frames; ++f) {
        run(1);
        const size_t n = kq_mgba_read_audio(core_, samples.data(), 4096);
        ASSERT_LE(n, 4096u);
        total += n;
        for (size_t i = 0; i < n; ++i) {
            left = left || samples[2 * i] != 0;
            right = right || samples[2 * i + 1] != 0;
        }
    }
    // 120 frames at 32768 Hz and about 59.7275 frames per second give about 65,835 audio frames;
    // 3% allows about 1,975 either way.
    const double expected = frames * 32768.0 / 59.72750056960583;
    EXPECT_NEAR(static_cast<double>(total), expected, expected * 0.03);
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
    // Reading again without a new frame returns nothing, so a sample is never delivered twice.
    EXPECT_EQ(kq_mgba_read_audio(core_, samples.data(), 4096), 0u) << "nothing new without a frame";
}

TEST_F(LayerCore, LibraryLogsPassTheFilter) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Info messages are dropped; warnings go to stderr with the "[mgba] " prefix and a newline,
    // and stdout stays empty.
    mLog(_mLOG_CAT_STATUS, mLOG_INFO, "quiet %d", 1);
    mLog(_mLOG_CAT_STATUS, mLOG_WARN, "loud %d", 2);
    // Flushing makes any buffered stdout text reach the capture before it is read.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[mgba] loud 2\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(LayerCreate, FailuresReturnNullWithOneLine) {
    kqtest::TempDir dir;
    const std::string not_rom = dir.file("zeros.gba");
    // A file of zeros is not recognised as a ROM, so it fails at the same step as a missing file
    // and gives the same message.
    kqtest::write_file(not_rom, std::string(1024, '\0'));
    const std::string missing = dir.file("missing.gba");
    for (const std::string& path : {not_rom, missing}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(kq_mgba_create(path.c_str(), nullptr, 240), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[mgba] mCoreFind returned NULL for " + path + "\n");
    }
}

// The buffer holds 160 rows of `stride` pixels; guard words after it show a write past its end.
TEST(LayerCreate, PictureLargerThanTheBufferIsNeverDrawnPastIt) {
    kqtest::TempDir dir;
    const std::string sgb = dir.file("border.gb");
    kqtest::write_file(sgb, kqtest::make_sgb_rom());
    const std::string gba = rom::write(dir.file("test.gba"));
    // Every word starts as this guard value. Any guard word that changes after the first `size`
    // words shows a write past the buffer.
    constexpr uint32_t kGuard = 0xDEADBEEF;
    struct Case {
        std::string path;
        size_t stride;
        std::string err;  // empty: the core boots
    };
    const Case cases[] = {
        {sgb, 240, ""},  // plays without the Super Game Boy border
        {gba, 200, "[mgba] the ROM draws a 240 x 160 picture, larger than the 200 x 160 screen: " + gba + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const size_t size = c.stride * kMgbaVideoRows;
        // The buffer has room after it for a 256 x 224 picture, the Super Game Boy border size, so
        // a write past the end stays inside the vector and is caught by the guard check.
        std::vector<uint32_t> video(size + 256 * 224, kGuard);
        testing::internal::CaptureStderr();
        mCore* core = kq_mgba_create(c.path.c_str(), video.data(), c.stride);
        // Frames run only when the core was created, since the GBA case is expected to fail at
        // creation.
        for (int i = 0; core != nullptr && i < 30; ++i) kq_mgba_run_frame(core, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        // A core exists exactly when no error line is expected.
        EXPECT_EQ(core != nullptr, c.err.empty());
        if (core != nullptr) {
            EXPECT_NE(video[0], kGuard) << "the picture is drawn";
        }
        kq_mgba_destroy(core);
        // Every word after the first `size` words still holds the guard, in both cases, whether or
        // not a core was created.
        EXPECT_EQ(std::count(video.begin() + static_cast<std::ptrdiff_t>(size), video.end(), kGuard),
                  static_cast<std::ptrdiff_t>(video.size() - size));
    }
}

// Runs in a fresh process (below): creates a core, then logs one info and one warning message.
TEST(LayerChild, DISABLED_CreateThenLog) {
    // The ROM path comes from the parent test through the environment, since the child shares no
    // memory with it.
    const char* path = std::getenv("KQ_TEST_CHILD_ROM");
    ASSERT_NE(path, nullptr);
    mCore* core = kq_mgba_create(path, nullptr, 240);
    ASSERT_NE(core, nullptr);
    mLog(_mLOG_CAT_STATUS, mLOG_INFO, "child-info");
    mLog(_mLOG_CAT_STATUS, mLOG_WARN, "child-warning");
    std::fflush(stdout);
    kq_mgba_destroy(core);
}

// Reruns this test binary with only the disabled child test enabled, once for each value of the
// variable. The child's stdout and stderr are then compared.
TEST(LayerCreate, NativeLogsOnlyForExactlyOne) {
    kqtest::TempDir dir;
    const std::string path = rom::write(dir.file("test.gba"));
    char self[PATH_MAX] = {};
    // readlink adds no terminator, so the buffer starts zeroed and one byte is kept free for the
    // end.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    struct Case {
        std::string value;
        bool native;
    };
    // Only the exact string "1" turns on the native output; a trailing space, "yes", "0" and an
    // unset variable do not.
    const Case cases[] = {{"1", true}, {"1 ", false}, {"yes", false}, {"0", false}, {kqtest::kUnset, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("KQ_NATIVE_MGBA_LOGS=" + c.value);
        kqtest::ProgramRun run;
        run.program = self;
        run.args = {"--gtest_also_run_disabled_tests", "--gtest_filter=LayerChild.DISABLED_CreateThenLog"};
        run.env = {{"KQ_NATIVE_MGBA_LOGS", c.value}, {"KQ_TEST_CHILD_ROM", path}};
        const kqtest::ProgramResult r = kqtest::run_program(run);
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
        // In native mode both levels appear on stdout after the category name, and the "[mgba] "
        // filter prints nothing. Otherwise only the warning appears, on stderr, and stdout carries
        // no child message.
        if (c.native) {
            // The library's own output: every level, on stdout, after the category name.
            EXPECT_NE(r.out.find("Status: child-info"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("Status: child-warning"), std::string::npos) << r.out;
            EXPECT_EQ(r.err.find("[mgba] "), std::string::npos) << r.err;
        } else {
            EXPECT_NE(r.err.find("[mgba] child-warning\n"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("child-info"), std::string::npos) << r.err;
            EXPECT_EQ(r.out.find("child-"), std::string::npos) << r.out;
        }
    }
}

}  // namespace
