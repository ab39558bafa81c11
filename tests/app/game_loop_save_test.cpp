// The cartridge's save memory and the save file beside the ROM in the running loop, and the ROM
// identity after a switch, on the demo (needs a display: the suite runs under Xvfb).
#include <cstdio>
#include <cstdlib>
#include <random>

#include "core/console.h"
#include "core/replay_file.h"
#include "core/sha1.h"
#include "demo_save.h"
#include "loop_fixture.h"
#include "shell/main_menu.h"

namespace {

using looptest::kKeyA;
namespace fs = std::filesystem;
namespace vk = kqp::vk;

using demosave::describe;
using demosave::orders_in;
using demosave::save_memory;

// The demo with its last byte changed: another ROM that boots the same way.
std::string write_other_rom(const std::string& demo, const std::string& path) {
    std::string bytes = kqtest::read_file(demo);
    bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
    kqtest::write_file(path, bytes);
    return bytes;
}

std::string sha1_of(const std::string& bytes) {
    return sha1_hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

class SaveLoop : public looptest::DemoLoop {
protected:
    const std::string sav_ = dir_.file("demo.sav");
};

// A on a unit: the save file beside the ROM takes the order while the game runs, within about a
// second, with no file before the game first saved.
TEST_F(SaveLoop, AnOrderReachesTheSaveFileWhileTheGameRuns) {
    auto loop = start();
    EXPECT_FALSE(fs::exists(sav_));
    tap(*loop, kKeyA);
    ASSERT_EQ(orders(*loop), 1u);
    // Passes are paced to the display: 300 of them are several seconds.
    for (int i = 0; i < 300 && !fs::exists(sav_); ++i) passes(*loop, 1);
    const std::string saved = kqtest::read_file(sav_);
    EXPECT_EQ(saved.size(), 0x8000u);
    EXPECT_EQ(orders_in(saved), 1u);
    EXPECT_EQ(save_memory(*loop), saved);
}

// Every end of a run writes what the cartridge holds; the next boot puts it back in.
TEST_F(SaveLoop, EveryEndOfTheRunWritesTheSaveAndTheNextBootLoadsIt) {
    enum End { TearDown, ErrorPath, SwitchAway };
    const std::string other = dir_.file("other.gba");
    write_other_rom(demo_, other);
    for (End end : {TearDown, ErrorPath, SwitchAway}) {
        SCOPED_TRACE(end);
        fs::remove(sav_);
        kqtest::write_file(dir_.file("other.sav"), "KQSV\x07");
        auto loop = start();
        // Straight after the order, before a periodic look at the memory could write it.
        tap(*loop, kKeyA, 1, 1);
        ASSERT_EQ(orders(*loop), 1u);
        const std::string memory = save_memory(*loop);
        switch (end) {
        case TearDown: loop->tear_down(); break;
        case ErrorPath: loop.reset(); break;  // unwinding after an error skips the tear-down
        case SwitchAway:
            loop->window().set_pending_rom(other);
            loop->pass();
            // The other ROM's own save is in its cartridge now.
            EXPECT_EQ(save_memory(*loop), "KQSV\x07");
            break;
        }
        EXPECT_EQ(kqtest::read_file(sav_), memory);
        EXPECT_EQ(orders_in(kqtest::read_file(sav_)), 1u);
        loop.reset();
        EXPECT_EQ(kqtest::read_file(dir_.file("other.sav")), "KQSV\x07");  // its game never saved

        loop = start();
        EXPECT_EQ(save_memory(*loop), memory);
        loop->tear_down();
        EXPECT_EQ(kqtest::read_file(sav_), memory);
    }
}

// A patched boot runs from a private copy: the save stays beside the ROM the player chose.
TEST_F(SaveLoop, PatchedBootKeepsTheSaveBesideTheChosenRom) {
    kqtest::TempDir tmp;
    const char* old = std::getenv("TMPDIR");
    const std::string old_tmpdir = old != nullptr ? old : "";
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    const size_t last = fs::file_size(demo_) - 1;
    const std::string patch = dir_.file("glyph.ips");
    kqtest::write_file(patch, std::string("PATCH") + char(last >> 16) + char(last >> 8 & 0xFF) + char(last & 0xFF) +
                                  std::string("\0\x01\x55", 3) + "EOF");
    kqtest::write_file(sav_, "KQSV\x03");
    LoopOptions options;
    options.ips_path = patch;
    kq::ConsoleCapture console;
    auto loop = start(options);
    ASSERT_NE(console.out().find("IPS patch applied: " + patch), std::string::npos) << console.out() << console.err();
    EXPECT_EQ(save_memory(*loop), "KQSV\x03");
    tap(*loop, kKeyA);
    loop->tear_down();
    EXPECT_EQ(orders_in(kqtest::read_file(sav_)), 1u);
    for (const auto& e : fs::recursive_directory_iterator(tmp.path()))
        EXPECT_NE(e.path().extension(), ".sav") << e.path();
    if (old != nullptr) ::setenv("TMPDIR", old_tmpdir.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

// A save file that cannot be read is reported once, left as it is, and the game goes on.
TEST_F(SaveLoop, UnreadableSaveFileIsReportedAndTheGameGoesOn) {
    fs::create_directory(sav_);
    kq::ConsoleCapture console;
    auto loop = start();
    tap(*loop, kKeyA);
    passes(*loop, 60);
    EXPECT_EQ(orders(*loop), 1u);
    loop->tear_down();
    const std::string line =
        "Save file " + sav_ + ": cannot be read (is a folder, not a file); the game's saves are not written to it\n";
    const std::string err = console.err();
    ASSERT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(err.find(line), err.rfind(line)) << err;
    EXPECT_TRUE(fs::is_directory(sav_));
}

// After a switch the loop knows the new ROM: replays are stamped with its SHA-1 and checked
// against it, and its symbol table (here none) is loaded with the start-up lines.
TEST_F(SaveLoop, RomSwitchChangesTheRomIdentity) {
    const std::string other = dir_.file("other.gba");
    const std::string other_bytes = write_other_rom(demo_, other);
    auto loop = start();
    // A recording made on the demo, for the check below.
    tap(*loop, vk::kF6, 1, 1);
    ASSERT_TRUE(loop->recording());
    tap(*loop, vk::kF6, 1, 1);
    ASSERT_FALSE(loop->recording());
    std::string demo_replay;
    for (const auto& e : fs::directory_iterator(dir_.path()))
        if (e.path().extension() == ".kqr") demo_replay = e.path().filename().string();
    ASSERT_FALSE(demo_replay.empty());

    kq::ConsoleCapture console;
    loop->window().set_pending_rom(other);
    loop->pass();
    const std::string table = "data/symbols/" + sha1_of(other_bytes) + ".ini";
    std::string lower_table = table;
    for (char& c : lower_table) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(console.out().find("[nav] no symbol table (cannot open symbol table: " + lower_table +
                                 "); using correlation tracking\n"
                                 "[nav] steering mode: OAM correlation fallback (no mined cursor addresses)\n"),
              std::string::npos)
        << console.out();
    tap(*loop, kKeyA);
    EXPECT_EQ(loop->undo_stack().count(), 0);  // the demo's table went with the demo

    // The demo's recording is refused on the other ROM.
    console.clear();
    loop->window().set_pending_replay(demo_replay);
    loop->pass();
    EXPECT_FALSE(loop->playing());
    EXPECT_NE(console.err().find("Replay: recorded for a different ROM revision - refusing to play\n"),
              std::string::npos)
        << console.err();

    // A new recording carries the other ROM's id and plays on it.
    fs::remove(dir_.file(demo_replay));
    tap(*loop, vk::kF6, 1, 1);
    ASSERT_TRUE(loop->recording());
    passes(*loop, 10);
    tap(*loop, vk::kF6, 1, 1);
    std::string other_replay;
    for (const auto& e : fs::directory_iterator(dir_.path()))
        if (e.path().extension() == ".kqr") other_replay = e.path().filename().string();
    ReplayReader reader;
    std::string error;
    ASSERT_TRUE(reader.load(dir_.file(other_replay), error)) << error;
    EXPECT_TRUE(reader.matches_rom(sha1_of(other_bytes)));
    loop->window().set_pending_replay(other_replay);
    passes(*loop, 1);
    EXPECT_TRUE(loop->playing());

    // Back on the demo, its table is back.
    console.clear();
    loop->window().set_pending_rom(demo_);
    loop->pass();
    EXPECT_NE(console.out().find("[nav] steering mode: exact tile coordinates (mined cursor addresses found)\n"),
              std::string::npos)
        << console.out();
    loop->tear_down();
}

// After a replay, nothing captured inside it brings the replay's save memory back into the game
// the player goes on with: not time travel, not an undo, not a state saved during the replay.
enum class ReplayEnd { RecordingSaved, PlaybackRanOut, PlaybackStopped };
enum class StepBack { TimeTravel, Undo, StateLoad };
struct AfterReplayCase {
    ReplayEnd end;
    StepBack step;
    const char* name;
    bool same_pass = false;  // the step back is asked for in the pass that ends the replay
};

void PrintTo(const AfterReplayCase& c, std::ostream* os) { *os << c.name; }

class SaveAfterReplay : public SaveLoop, public ::testing::WithParamInterface<AfterReplayCase> {};

TEST_P(SaveAfterReplay, KeepsThePlayersSaveMemory) {
    const AfterReplayCase& c = GetParam();
    const std::string idle = dir_.file("idle.kqr");
    {
        ReplayWriter w;
        ASSERT_TRUE(w.open(idle, sha1_of(kqtest::read_file(demo_))));
        for (int i = 0; i < 150; ++i) w.write_frame(0);
        ASSERT_TRUE(w.finalize());
    }
    // The player's game saves an order.
    auto loop = start();
    tap(*loop, kKeyA);
    for (int i = 0; i < 300 && !fs::exists(sav_); ++i) passes(*loop, 1);
    const std::string player_file = kqtest::read_file(sav_);
    const std::string player = save_memory(*loop);
    ASSERT_EQ(orders_in(player), 1u);

    // Inside the replay the game runs on an empty save memory.
    if (c.end == ReplayEnd::RecordingSaved) {
        tap(*loop, vk::kF6, 1, 1);
        ASSERT_TRUE(loop->recording());
        passes(*loop, 60);
    } else {
        loop->window().set_pending_replay(idle);
        passes(*loop, 60);
        ASSERT_TRUE(loop->playing());
    }
    ASSERT_NE(describe(save_memory(*loop)), describe(player));
    if (c.step == StepBack::Undo) {
        tap(*loop, kKeyA);  // an order point, captured on the replay's save memory
        ASSERT_EQ(loop->undo_stack().count(), 1);
    }
    if (c.step == StepBack::StateLoad) tap(*loop, vk::kF5, 1, 1);
    passes(*loop, 20);

    kq::ConsoleCapture console;
    if (c.same_pass) {
        ASSERT_EQ(c.step, StepBack::Undo);
        loop->window().on_command(menu_id::kUndo);
    }
    switch (c.end) {
    case ReplayEnd::RecordingSaved: tap(*loop, vk::kF6, 1, 1); break;
    case ReplayEnd::PlaybackRanOut:
        for (int i = 0; i < 300 && loop->playing(); ++i) passes(*loop, 1);
        break;
    case ReplayEnd::PlaybackStopped: tap(*loop, vk::kF7, 1, 1); break;
    }
    ASSERT_FALSE(loop->recording());
    ASSERT_FALSE(loop->playing());
    EXPECT_EQ(describe(save_memory(*loop)), describe(player));
    passes(*loop, 20);

    switch (c.step) {
    case StepBack::TimeTravel: {
        // Back through everything the history holds.
        const int depth = loop->rewind_history().count();
        input_.keys_down.insert(vk::kBack);
        passes(*loop, 3 * depth + 3);
        input_.keys_down.erase(vk::kBack);
        break;
    }
    case StepBack::Undo:
        if (!c.same_pass) {
            loop->window().on_command(menu_id::kUndo);
            passes(*loop, 2);
        }
        EXPECT_NE(console.out().find("Undo: no order points captured yet\n"), std::string::npos) << console.out();
        EXPECT_EQ(console.out().find("Undo: restored order point"), std::string::npos) << console.out();
        break;
    case StepBack::StateLoad:
        tap(*loop, vk::kF9, 1, 1);
        ASSERT_NE(console.out().find("Successfully loaded state from: "), std::string::npos) << console.out();
        break;
    }
    passes(*loop, 40);
    EXPECT_EQ(describe(save_memory(*loop)), describe(player));
    EXPECT_TRUE(save_memory(*loop) == player);
    loop->tear_down();
    EXPECT_EQ(describe(kqtest::read_file(sav_)), describe(player_file));
    EXPECT_TRUE(kqtest::read_file(sav_) == player_file);
}

INSTANTIATE_TEST_SUITE_P(
    ReplayEnds, SaveAfterReplay,
    ::testing::Values(AfterReplayCase{ReplayEnd::RecordingSaved, StepBack::TimeTravel, "RecordingTimeTravel"},
                      AfterReplayCase{ReplayEnd::RecordingSaved, StepBack::Undo, "RecordingUndo"},
                      AfterReplayCase{ReplayEnd::RecordingSaved, StepBack::Undo, "RecordingUndoSamePass", true},
                      AfterReplayCase{ReplayEnd::RecordingSaved, StepBack::StateLoad, "RecordingStateLoad"},
                      AfterReplayCase{ReplayEnd::PlaybackRanOut, StepBack::TimeTravel, "PlaybackTimeTravel"},
                      AfterReplayCase{ReplayEnd::PlaybackRanOut, StepBack::StateLoad, "PlaybackStateLoad"},
                      AfterReplayCase{ReplayEnd::PlaybackStopped, StepBack::TimeTravel, "StoppedTimeTravel"}),
    [](const ::testing::TestParamInfo<AfterReplayCase>& info) { return std::string(info.param.name); });

// Outside replays a state brings back the save memory it was made with.
TEST_F(SaveLoop, AStateLoadedOutsideReplaysRestoresItsSaveMemory) {
    auto loop = start();
    tap(*loop, vk::kF5, 1, 1);
    const std::string before = save_memory(*loop);
    tap(*loop, kKeyA);
    ASSERT_EQ(orders_in(save_memory(*loop)), 1u);
    tap(*loop, vk::kF9, 1, 1);
    EXPECT_EQ(describe(save_memory(*loop)), describe(before));
    EXPECT_TRUE(save_memory(*loop) == before);
    loop->tear_down();
}

// A state file that does not load leaves the cartridge's save memory, the save file and the game
// as they were; one that loads restores the save memory it was made with, or keeps the cartridge's
// when it carries none.
enum class StateFile {
    Loads,
    NoExtraData,
    OtherGame,
    OtherTitle,
    NewerVersion,
    PcPastRomEnd,
    Truncated,
    CutInTable,
    CutInSaveMemory,
    TableGarbage,
    TableWithoutEnd,
    EntryPastFile,
    HugeSaveSize,
    ShortSaveMemory,
};
struct RefusedStateCase {
    StateFile file;
    const char* name;
    const char* reason = "";  // what the layer's line says is wrong with the file, if it says
};

void PrintTo(const RefusedStateCase& c, std::ostream* os) { *os << c.name; }

class StateLoadSave : public SaveLoop, public ::testing::WithParamInterface<RefusedStateCase> {};

// The demo under another game code (header complement fixed): its states belong to another game.
void write_other_game_rom(const std::string& demo, const std::string& path) {
    std::string bytes = kqtest::read_file(demo);
    ASSERT_GT(bytes.size(), 0xC0u);
    bytes.replace(0xAC, 4, "KQOT");
    bytes[0xBD] = static_cast<char>(kqtest::header_complement(reinterpret_cast<const uint8_t*>(bytes.data())));
    kqtest::write_file(path, bytes);
}

void put32(std::string& bytes, size_t at, uint32_t value) {
    ASSERT_LE(at + 4, bytes.size());
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> 8 * i);
}

TEST_P(StateLoadSave, OnlyAStateThatLoadsChangesTheSave) {
    const StateFile kind = GetParam().file;
    const std::string state = dir_.file("state_0.ss");
    const std::string other = dir_.file("other.gba");
    write_other_game_rom(demo_, other);
    // Whole save files, as the game writes them.
    kqtest::write_file(sav_, std::string("KQSV\x05").append(0x8000 - 5, '\xFF'));
    kqtest::write_file(dir_.file("other.sav"), std::string("KQSV\x07").append(0x8000 - 5, '\xFF'));
    auto loop = start();

    // The state carries a save memory that differs from the one the game goes on with.
    if (kind == StateFile::OtherGame) {
        loop->window().set_pending_rom(other);
        passes(*loop, 30);
    }
    tap(*loop, vk::kF5, 1, 1);
    const std::string in_state = save_memory(*loop);
    if (kind == StateFile::OtherGame) {
        loop->window().set_pending_rom(demo_);
        passes(*loop, 30);
    }
    tap(*loop, kKeyA);
    ASSERT_EQ(orders(*loop), 1u);
    for (int i = 0; i < 300 && orders_in(kqtest::read_file(sav_)) != 1u; ++i) passes(*loop, 1);
    const std::string player = save_memory(*loop);
    const std::string player_file = kqtest::read_file(sav_);
    ASSERT_EQ(orders_in(player_file), 1u);
    ASSERT_NE(describe(in_state), describe(player));

    std::string bytes = kqtest::read_file(state);
    ASSERT_GT(bytes.size(), 0x100u);
    // The core's state, then a table of two 16-byte entries (the save memory, the end), then the
    // save memory.
    const size_t table = bytes.size() - 32 - 0x8000;
    ASSERT_EQ(bytes.substr(table, 8), std::string("\x02\0\0\0\0\x80\0\0", 8));
    switch (kind) {
    case StateFile::Loads:
    case StateFile::OtherGame: break;
    case StateFile::NoExtraData: bytes.resize(table); break;
    case StateFile::CutInTable: bytes.resize(table + 8); break;
    case StateFile::CutInSaveMemory: bytes.pop_back(); break;
    case StateFile::TableGarbage: {
        std::mt19937 rng(33);
        for (size_t i = table; i < bytes.size(); ++i) bytes[i] = static_cast<char>(rng());
        break;
    }
    case StateFile::TableWithoutEnd:  // entries of a kind the library skips, none of them the end
        for (size_t at = table; at + 16 <= bytes.size(); at += 16) {
            bytes.replace(at, 16, 16, '\0');
            put32(bytes, at, 0x200);
        }
        break;
    case StateFile::EntryPastFile: put32(bytes, table + 8, static_cast<uint32_t>(bytes.size() - 0x100)); break;
    case StateFile::HugeSaveSize: put32(bytes, table + 4, 0xFFFFFFF0u); break;
    case StateFile::ShortSaveMemory:  // a whole file whose save memory covers only the start of the cartridge's
        put32(bytes, table + 4, 0x100);
        bytes.resize(table + 32 + 0x100);
        bytes.replace(table + 32, 5, "KQSV\x09");
        break;
    case StateFile::OtherTitle: bytes[0x10] = static_cast<char>(bytes[0x10] ^ 0xFF); break;
    case StateFile::NewerVersion: bytes[3] = 0x7f; break;
    case StateFile::PcPastRomEnd:  // r15 of the saved processor, 16 MiB into the cartridge
        put32(bytes, 0x20 + 15 * 4, 0x0AFFFFF0u);
        break;
    case StateFile::Truncated: bytes.resize(bytes.size() / 2); break;
    }
    kqtest::write_file(state, bytes);

    kq::ConsoleCapture console;
    tap(*loop, vk::kF9, 1, 1);
    passes(*loop, 90);  // past the next look at the save memory
    if (kind == StateFile::Loads || kind == StateFile::NoExtraData) {
        const std::string& kept = kind == StateFile::Loads ? in_state : player;
        demosave::expect_load_taken(console, *loop, kept, 0);  // the game from before the order
        loop->tear_down();
        EXPECT_EQ(describe(kqtest::read_file(sav_)), describe(kept));
        EXPECT_TRUE(kqtest::read_file(sav_) == kept);
        return;
    }
    // The game goes on where it was.
    demosave::expect_load_refused(console, *loop, GetParam().reason, sav_, player, player_file, 1);
    loop->tear_down();
    EXPECT_EQ(describe(kqtest::read_file(sav_)), describe(player_file));
    EXPECT_TRUE(kqtest::read_file(sav_) == player_file);
}

INSTANTIATE_TEST_SUITE_P(StateFiles, StateLoadSave,
                         ::testing::Values(
                             RefusedStateCase{StateFile::Loads, "Loads"},
                             RefusedStateCase{StateFile::NoExtraData, "NoExtraData"},
                             RefusedStateCase{StateFile::OtherGame, "OtherGame"},
                             RefusedStateCase{StateFile::OtherTitle, "OtherTitle"},
                             RefusedStateCase{StateFile::NewerVersion, "NewerVersion"},
                             RefusedStateCase{StateFile::PcPastRomEnd, "PcPastRomEnd"},
                             RefusedStateCase{StateFile::Truncated, "Truncated"},
                             RefusedStateCase{StateFile::CutInTable, "CutInTable",
                                              "its extra data is cut short inside its table (entry 0 at byte "},
                             RefusedStateCase{StateFile::CutInSaveMemory, "CutInSaveMemory",
                                              "its extra data entry 0 (tag 2) claims 32768 bytes at byte "},
                             RefusedStateCase{StateFile::TableGarbage, "TableGarbage", "its extra data entry 0 (tag "},
                             RefusedStateCase{StateFile::TableWithoutEnd, "TableWithoutEnd",
                                              "its extra data table has no end within 256 entries"},
                             RefusedStateCase{StateFile::EntryPastFile, "EntryPastFile",
                                              "its extra data entry 0 (tag 2) claims 32768 bytes at byte "},
                             RefusedStateCase{StateFile::HugeSaveSize, "HugeSaveSize",
                                              "its extra data entry 0 (tag 2) claims -16 bytes at byte "},
                             RefusedStateCase{StateFile::ShortSaveMemory, "ShortSaveMemory",
                                              "its save memory is 256 bytes, the cartridge's is 32768"}),
                         [](const ::testing::TestParamInfo<RefusedStateCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
