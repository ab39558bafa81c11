// Replays and cheats in the running loop, on the demo cartridge, with keys scripted through
// fake input devices (needs a display: the suite runs under Xvfb).
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

#include "../../demo/demo_layout.h"
#include "app/game_loop.h"
#include "backend/mgba_layer.h"
#include "core/console.h"
#include "core/replay_file.h"
#include "core/sha1.h"
#include "fake_input_devices.h"
#include "loop_fixture.h"
#include "platform/vk.h"
#include "shell/main_menu.h"
#include "shell/win32_window.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
namespace vk = kqp::vk;

// What a replay has to reproduce: the map state and the game state of the demo.
struct GameState {
    uint32_t col, row, scroll_x, scroll_y, map_view, orders;
    std::vector<uint32_t> game;  // context, menu index, last order and the unit records
    bool operator==(const GameState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const GameState& s) {
    return os << "cursor " << s.col << "," << s.row << " scroll " << s.scroll_x << "," << s.scroll_y << " orders "
              << s.orders;
}

uint32_t read32(mCore* core, uint32_t address) {
    return kq_mgba_read16(core, address) | kq_mgba_read16(core, address + 2) << 16;
}

GameState game_state(mCore* core) {
    GameState s{kq_mgba_read16(core, kqdemo::kCursorCol), kq_mgba_read16(core, kqdemo::kCursorRow),
                kq_mgba_read16(core, kqdemo::kScrollX),   kq_mgba_read16(core, kqdemo::kScrollY),
                kq_mgba_read8(core, kqdemo::kMapView),    read32(core, kqdemo::kOrderCount),
                {}};
    for (uint32_t a = kqdemo::kContext; a < kqdemo::kUnits + 4 * kqdemo::kUnitCount; ++a)
        if (a < kqdemo::kOrderCount || a >= kqdemo::kOrderCount + 4) s.game.push_back(kq_mgba_read8(core, a));
    return s;
}

// Both work RAMs, whole.
std::string work_ram(mCore* core) {
    std::string out;
    for (const char* name : {"wram", "iwram"}) {
        size_t size = 0;
        const auto* block = static_cast<const char*>(kq_mgba_memory_block(core, name, &size));
        out.append(block, size);
    }
    return out;
}

std::string save_memory(mCore* core) {
    std::vector<uint8_t> memory;
    kq_mgba_read_save_memory(core, memory);
    return std::string(memory.begin(), memory.end());
}

class ReplayLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.ok());
        looptest::fill_demo_folder(dir_, config_text());
    }
    virtual std::string config_text() { return ""; }

    std::unique_ptr<GameLoop> start(const std::string& replay_path = "") {
        LoopOptions options;
        options.replay_path = replay_path;
        auto loop = looptest::open_demo_loop(dir_, std::move(options));
        loop->window().input_source() = kq::Win32InputSource(std::make_unique<FakeInputDevices>(input_));
        return loop;
    }

    // Holds `keys` (virtual-key codes) down for `passes` passes.
    void hold(GameLoop& loop, std::set<int> keys, int passes) {
        input_.keys_down = std::move(keys);
        for (int i = 0; i < passes; ++i) loop.pass();
        input_.keys_down.clear();
    }
    // One press (shorter than the demo's key repeat delay), then a rest.
    void tap(GameLoop& loop, int key) {
        hold(loop, {key}, 4);
        hold(loop, {}, 6);
    }

    // Moves the cursor and gives orders: three orders on three blue units, the last taken back.
    void play_the_script(GameLoop& loop) {
        hold(loop, {}, 20);
        tap(loop, 'Z');  // the unit at 5,5
        for (int key : {vk::kRight, vk::kRight, vk::kUp, vk::kUp}) tap(loop, key);
        tap(loop, 'Z');  // 7,3
        for (int key : {vk::kLeft, vk::kLeft, vk::kLeft, vk::kLeft, vk::kDown, vk::kDown, vk::kDown}) tap(loop, key);
        tap(loop, 'Z');  // 3,6
        tap(loop, 'X');  // taken back
    }

    struct Recording {
        std::string path;
        uint32_t frames = 0;
        GameState end;
        std::string ram;
        std::string save;  // the cartridge's save memory at the last frame
    };
    // F6, the script, F6: the saved file, its length and the game at its last frame.
    Recording record(GameLoop& loop) {
        Recording r;
        kq::ConsoleCapture console;
        hold(loop, {vk::kF6}, 1);
        const std::string out = console.out();
        const std::string prefix = "Replay: recording from power-on -> ";
        const auto at = out.find(prefix);
        if (at == std::string::npos) {
            ADD_FAILURE() << out;
            return r;
        }
        r.path = out.substr(at + prefix.size(), out.find(' ', at + prefix.size()) - at - prefix.size());
        EXPECT_TRUE(loop.recording());
        EXPECT_TRUE(loop.window().handle()->is_checked(menu_id::kRecordReplay));
        play_the_script(loop);
        r.frames = static_cast<uint32_t>(loop.frame_counter());
        r.end = game_state(loop.core());
        r.ram = work_ram(loop.core());
        r.save = save_memory(loop.core());
        console.clear();
        hold(loop, {vk::kF6}, 1);
        EXPECT_NE(console.out().find("Replay: saved " + std::to_string(r.frames) + " frames to " + r.path + "\n"),
                  std::string::npos)
            << console.out();
        EXPECT_FALSE(loop.recording());
        EXPECT_FALSE(loop.window().handle()->is_checked(menu_id::kRecordReplay));
        return r;
    }

    kqtest::TempDir dir_;
    const std::string demo_ = dir_.file("demo.gba");
    kqtest::ScopedCwd folder_{dir_.path()};  // new recordings are named relative to the working folder
    FakeInputState input_;
};

TEST_F(ReplayLoopTest, PlayingARecordingReproducesTheGame) {
    auto loop = start();
    hold(*loop, {}, 30);
    const Recording rec = record(*loop);
    ASSERT_FALSE(rec.path.empty());
    // The script left its marks: two orders standing, the cursor moved.
    EXPECT_EQ(rec.end.orders, 3u);
    EXPECT_EQ(rec.end.col, 3u);
    EXPECT_EQ(rec.end.row, 6u);

    // The file: the header, then one mask per recorded frame.
    const std::string bytes = kqtest::read_file(dir_.file(rec.path));
    ASSERT_EQ(bytes.size(), 64 + 2 * size_t(rec.frames));
    EXPECT_EQ(bytes.substr(0, 8), "KQREPLAY");
    EXPECT_EQ(uint32_t(uint8_t(bytes[56]) | uint8_t(bytes[57]) << 8), rec.frames);

    // Played from the menu while the live keys push the cursor the other way.
    loop->window().set_pending_replay(rec.path);
    kq::ConsoleCapture console;
    hold(*loop, {vk::kRight}, 1);
    EXPECT_EQ(console.out(),
              "Replay: playing " + rec.path + " (" + std::to_string(rec.frames) + " frames, Tab fast-forwards)\n");
    EXPECT_TRUE(loop->playing());
    EXPECT_EQ(loop->frame_counter(), 1u);  // from power-on
    hold(*loop, {vk::kRight, 'Z'}, static_cast<int>(rec.frames) - 1);
    EXPECT_EQ(loop->frame_counter(), rec.frames);
    EXPECT_EQ(game_state(loop->core()), rec.end);
    EXPECT_TRUE(work_ram(loop->core()) == rec.ram) << "work RAM differs after the last entry";
    EXPECT_TRUE(loop->playing());

    console.clear();
    hold(*loop, {}, 1);
    EXPECT_EQ(console.out(), "Replay: playback finished (" + std::to_string(rec.frames) + " frames)\n");
    EXPECT_FALSE(loop->playing());
}

// Recording and playback run on an empty save memory and never touch the save file; the
// player's save is back in the cartridge as soon as they end, and is what the file keeps.
TEST_F(ReplayLoopTest, ReplaysRunOnAnEmptySaveMemoryAndLeaveTheSaveFileAlone) {
    const std::string sav = dir_.file("demo.sav");
    const std::string player = "KQSV" + std::string("\x09\0\0\0", 4) + std::string(0x8000 - 8, 'P');
    kqtest::write_file(sav, player);
    const std::string erased(0x8000 - 16, '\xFF');
    auto loop = start();
    hold(*loop, {}, 30);
    ASSERT_EQ(save_memory(loop->core()), player);

    const Recording rec = record(*loop);
    ASSERT_FALSE(rec.path.empty());
    EXPECT_EQ(rec.save.substr(0, 8), "KQSV" + std::string("\x03\0\0\0", 4));  // the script's orders
    EXPECT_EQ(rec.save.substr(16), erased);                                     // on an empty memory
    EXPECT_EQ(kqtest::read_file(sav), player);
    EXPECT_EQ(save_memory(loop->core()), player);

    // Played from the menu: the same memory at its last frame, the player's after it.
    loop->window().set_pending_replay(rec.path);
    hold(*loop, {}, 1);
    ASSERT_TRUE(loop->playing());
    hold(*loop, {}, static_cast<int>(rec.frames) - 1);
    EXPECT_EQ(save_memory(loop->core()), rec.save);
    EXPECT_EQ(kqtest::read_file(sav), player);
    hold(*loop, {}, 1);
    ASSERT_FALSE(loop->playing());
    EXPECT_EQ(save_memory(loop->core()), player);

    // A recording still open at the end of the run leaves the file as the player's.
    hold(*loop, {vk::kF6}, 1);
    ASSERT_TRUE(loop->recording());
    tap(*loop, 'Z');
    loop->tear_down();
    EXPECT_EQ(kqtest::read_file(sav), player);

    // The start-up replay as well, with another save in the file.
    const std::string other = "KQSV" + std::string("\x05\0\0\0", 4) + std::string(0x8000 - 8, 'Q');
    kqtest::write_file(sav, other);
    loop = start(rec.path);
    ASSERT_TRUE(loop->playing());
    hold(*loop, {}, static_cast<int>(rec.frames));
    EXPECT_EQ(save_memory(loop->core()), rec.save);
    hold(*loop, {}, 1);
    ASSERT_FALSE(loop->playing());
    EXPECT_EQ(save_memory(loop->core()), other);
    loop->tear_down();
    EXPECT_EQ(kqtest::read_file(sav), other);
}

TEST_F(ReplayLoopTest, StartUpReplayWithTabHeldEndsAfterItsFrames) {
    Recording rec;
    {
        auto loop = start();
        rec = record(*loop);
        loop->tear_down();
    }
    ASSERT_FALSE(rec.path.empty());

    kq::ConsoleCapture console;
    auto loop = start(rec.path);
    EXPECT_NE(console.out().find("Replay: playing " + rec.path + " (" + std::to_string(rec.frames) + " frames)\n"),
              std::string::npos)
        << console.out();
    EXPECT_TRUE(loop->playing());
    EXPECT_EQ(loop->frame_counter(), 0u);

    // Each burst takes one entry per emulated frame; the frame after the last entry finds the end.
    const std::string finished = "Replay: playback finished (" + std::to_string(rec.frames) + " frames)\n";
    int passes = 0;
    while (loop->playing() && passes < 1000) {
        const uint64_t before = loop->frame_counter();
        console.clear();
        hold(*loop, {vk::kTab}, 1);
        ++passes;
        const bool ended = console.out().find(finished) != std::string::npos;
        EXPECT_EQ(ended, !loop->playing());
        if (ended) {
            EXPECT_LE(before, rec.frames);
            EXPECT_GT(loop->frame_counter(), rec.frames);
        }
    }
    EXPECT_FALSE(loop->playing());
    EXPECT_LT(passes, static_cast<int>(rec.frames) / 10);  // really fast-forwarded
    EXPECT_EQ(game_state(loop->core()), rec.end);
}

TEST_F(ReplayLoopTest, RefusedReplaysLeaveTheGameAlone) {
    const std::string rom_id = sha1_hex(load_rom_image(demo_).bytes.data(), load_rom_image(demo_).bytes.size());
    auto write_replay = [&](const std::string& name, const std::string& id) {
        ReplayWriter w;
        ASSERT_TRUE(w.open(dir_.file(name), id));
        for (GbaKeys k : {GbaKeys(0), GbaKeys(0), gba_key::kRight, gba_key::kRight}) w.write_frame(k);
        ASSERT_TRUE(w.finalize());
    };
    write_replay("other.kqr", std::string(40, 'B'));
    write_replay("truncated.kqr", rom_id);
    fs::resize_file(dir_.file("truncated.kqr"), 64 + 2 * 4 - 1);

    const struct {
        const char* file;
        std::string err;
    } cases[] = {
        {"other.kqr", "Replay: recorded for a different ROM revision - refusing to play\n"},
        {"truncated.kqr", "Replay: replay truncated: header promises more frames than the file holds\n"},
        {"missing.kqr", "Replay: cannot open replay file\n"},
    };

    auto loop = start();
    hold(*loop, {}, 30);
    hold(*loop, {vk::kF6}, 1);
    ASSERT_TRUE(loop->recording());
    tap(*loop, vk::kRight);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const uint64_t frames = loop->frame_counter();
        const GameState before = game_state(loop->core());
        loop->window().set_pending_replay(dir_.file(c.file));
        kq::ConsoleCapture console;
        hold(*loop, {}, 1);
        EXPECT_EQ(console.err(), c.err);
        EXPECT_EQ(console.out(), "");
        EXPECT_EQ(loop->frame_counter(), frames + 1);  // no power-on
        EXPECT_EQ(game_state(loop->core()), before);
        EXPECT_FALSE(loop->playing());
        EXPECT_TRUE(loop->recording());
        EXPECT_TRUE(loop->window().handle()->is_checked(menu_id::kRecordReplay));
    }
    tap(*loop, vk::kDown);
    const uint64_t recorded = loop->frame_counter();
    kq::ConsoleCapture console;
    hold(*loop, {vk::kF6}, 1);
    EXPECT_NE(console.out().find("Replay: saved " + std::to_string(recorded) + " frames to "), std::string::npos)
        << console.out();
}

TEST_F(ReplayLoopTest, StartUpReplayThatCannotPlayStartsTheGameNormally) {
    ReplayWriter w;
    ASSERT_TRUE(w.open(dir_.file("other.kqr"), std::string(40, 'B')));
    ASSERT_TRUE(w.finalize());
    const struct {
        std::string path, err;
    } cases[] = {
        {dir_.file("other.kqr"), "Replay: cannot play " + dir_.file("other.kqr") + " (ROM sha1 mismatch)\n"},
        {dir_.file("none.kqr"), "Replay: cannot play " + dir_.file("none.kqr") + " (cannot open replay file)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        kq::ConsoleCapture console;
        auto loop = start(c.path);
        EXPECT_NE(console.err().find(c.err), std::string::npos) << console.err();
        EXPECT_EQ(console.out().find("Replay: playing"), std::string::npos);
        EXPECT_FALSE(loop->playing());
        hold(*loop, {}, 20);
        tap(*loop, vk::kRight);
        EXPECT_EQ(kq_mgba_read16(loop->core(), kqdemo::kCursorCol), uint32_t(kqdemo::kStartCol + 1));
    }
}

TEST_F(ReplayLoopTest, F7StopsThePlaybackAndTheLiveKeysTakeOver) {
    const std::string rom_id = sha1_hex(load_rom_image(demo_).bytes.data(), load_rom_image(demo_).bytes.size());
    {
        ReplayWriter w;
        ASSERT_TRUE(w.open(dir_.file("idle.kqr"), rom_id));
        for (int i = 0; i < 100; ++i) w.write_frame(0);
        ASSERT_TRUE(w.finalize());
    }
    auto loop = start(dir_.file("idle.kqr"));
    hold(*loop, {}, 30);
    kq::ConsoleCapture console;
    hold(*loop, {vk::kF7}, 1);
    EXPECT_EQ(console.out(), "Replay: playback stopped at frame 30/100\n");
    EXPECT_FALSE(loop->playing());
    tap(*loop, vk::kRight);
    EXPECT_EQ(kq_mgba_read16(loop->core(), kqdemo::kCursorCol), uint32_t(kqdemo::kStartCol + 1));
    console.clear();
    hold(*loop, {vk::kF7}, 1);  // nothing plays: dropped
    EXPECT_EQ(console.out(), "");
}

// However the run ends, an open recording keeps every frame it recorded.
TEST_F(ReplayLoopTest, OpenRecordingIsFinalizedAtEveryEnd) {
    const std::string other = dir_.file("other.gba");
    fs::copy_file(demo_, other);
    enum End { TearDown, ErrorPath, RomSwitch };
    const struct {
        End end;
        std::string line;
    } cases[] = {
        {TearDown, "Replay: saved "},
        {ErrorPath, ""},
        {RomSwitch, "Replay: recording finalized (ROM switch)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        auto loop = start();
        kq::ConsoleCapture console;
        hold(*loop, {vk::kF6}, 1);
        const std::string out = console.out();
        const auto at = out.find("-> ");
        ASSERT_NE(at, std::string::npos) << out;
        const std::string path = out.substr(at + 3, out.find(' ', at + 3) - at - 3);
        tap(*loop, vk::kRight);
        hold(*loop, {vk::kTab}, 1);  // every burst frame is recorded too
        hold(*loop, {}, 1);
        const uint32_t frames = static_cast<uint32_t>(loop->frame_counter());
        ASSERT_GT(frames, 24u + 10u);
        console.clear();
        switch (c.end) {
        case TearDown: {
            loop->tear_down();
            const std::string lines = console.out();
            const auto saved = lines.find("Replay: saved " + std::to_string(frames) + " frames to " + path + "\n");
            EXPECT_NE(saved, std::string::npos) << lines;
            EXPECT_LT(saved, lines.find("Ran ")) << lines;
            break;
        }
        case ErrorPath:
            loop.reset();  // unwinding after an error destroys the loop without its tear-down
            break;
        case RomSwitch:
            loop->window().set_pending_rom(other);
            loop->pass();
            EXPECT_NE(console.out().find(c.line), std::string::npos) << console.out();
            EXPECT_FALSE(loop->recording());
            EXPECT_FALSE(loop->window().handle()->is_checked(menu_id::kRecordReplay));
            EXPECT_EQ(loop->frame_counter(), frames + 1u);  // the counter goes on
            break;
        }
        const std::string bytes = kqtest::read_file(dir_.file(path));
        ASSERT_EQ(bytes.size(), 64 + 2 * size_t(frames));
        EXPECT_EQ(uint32_t(uint8_t(bytes[56]) | uint8_t(bytes[57]) << 8), frames);
        ReplayReader reader;
        std::string error;
        ASSERT_TRUE(reader.load(dir_.file(path), error)) << error;
        EXPECT_EQ(reader.frame_count(), frames);
        fs::remove(dir_.file(path));
    }
}

class CheatLoopTest : public ReplayLoopTest {
protected:
    std::string config_text() override {
        return "[Cheats]\nenabled = " + std::string(enabled_at_start() ? "1" : "0") +
               "\ncode1 = 0x02000104:4:0x12345678\ncode2 = nonsense\n";
    }
    virtual bool enabled_at_start() const { return true; }
    uint32_t orders(GameLoop& loop) { return read32(loop.core(), kqdemo::kOrderCount); }
};

TEST_F(CheatLoopTest, CodeHoldsTheOrderCounterOnlyInNormalFramesWhileSwitchedOn) {
    kq::ConsoleCapture console;
    auto loop = start();
    EXPECT_NE(console.out().find("Cheats: 1 code(s) armed\n"), std::string::npos) << console.out();
    EXPECT_NE(console.err().find("Cheats: skipping malformed code 'nonsense' (want address:width:value)\n"),
              std::string::npos)
        << console.err();

    // Orders given while the code is on: the counter is forced back after every frame.
    hold(*loop, {}, 20);
    for (int pass = 0; pass < 20; ++pass) {
        hold(*loop, pass % 10 < 4 ? std::set<int>{'Z'} : std::set<int>{}, 1);
        ASSERT_EQ(orders(*loop), 0x12345678u) << pass;
    }

    // A burst writes nothing: the order given in it stands until the next normal frame.
    hold(*loop, {vk::kTab, 'Z'}, 1);
    EXPECT_EQ(orders(*loop), 0x12345679u);
    hold(*loop, {}, 1);
    EXPECT_EQ(orders(*loop), 0x12345678u);

    // Switched off from the Settings menu: the game counts on from the forced value.
    console.clear();
    loop->window().on_command(menu_id::kCheats);
    EXPECT_EQ(console.out(), "Cheats: DISABLED\n");
    tap(*loop, 'Z');
    EXPECT_EQ(orders(*loop), 0x12345679u);
    hold(*loop, {}, 10);
    EXPECT_EQ(orders(*loop), 0x12345679u);

    loop->window().on_command(menu_id::kCheats);
    hold(*loop, {}, 1);
    EXPECT_EQ(orders(*loop), 0x12345678u);
}

class CheatsOffAtStartTest : public CheatLoopTest {
    bool enabled_at_start() const override { return false; }
};

TEST_F(CheatsOffAtStartTest, CodesWaitForTheSwitch) {
    kq::ConsoleCapture console;
    auto loop = start();
    EXPECT_EQ(console.out().find("Cheats: 1 code(s) armed"), std::string::npos) << console.out();
    hold(*loop, {}, 10);
    EXPECT_EQ(orders(*loop), 0u);
    loop->window().on_command(menu_id::kCheats);
    hold(*loop, {}, 1);
    EXPECT_EQ(orders(*loop), 0x12345678u);
}

}  // namespace
