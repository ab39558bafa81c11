// A state file made for another save chip than the cartridge's, loaded in the running loop on the
// demo, an SRAM game (needs a display: the suite runs under Xvfb).
#include <string>
#include <vector>

#include "core/console.h"
#include "demo_save.h"
#include "loop_fixture.h"
#include "shell/main_menu.h"

namespace {

using looptest::kKeyA;
namespace vk = kqp::vk;

constexpr size_t kSaveTypeAt = 0x2E0;  // the save chip's byte in the core's state
constexpr size_t kSram = 0x8000;

using demosave::describe;
using demosave::orders_in;
using demosave::save_memory;

// When the state is made or loaded: before the game first used its save memory (its chip is
// not known yet), or after it saved an order.
enum class When { BeforeFirstSave, AfterSaving };

struct ChipCase {
    const char* name;
    When made, loaded;
    int chip;            // the chip the state is then made to name; -1 leaves it as made
    size_t save;         // bytes of save memory the state then carries (its own, then 0xFF); 0 none
    const char* reason;  // what the layer's line says, "" for a state that loads
};

void PrintTo(const ChipCase& c, std::ostream* os) { *os << c.name; }

class ChipLoop : public looptest::DemoLoop {
protected:
    // An order, and the time for the save file to take it.
    void order(GameLoop& loop) {
        tap(loop, kKeyA);
        for (int i = 0; i < 300 && orders_in(kqtest::read_file(sav_)) != orders(loop); ++i) passes(loop, 1);
        ASSERT_EQ(orders_in(kqtest::read_file(sav_)), orders(loop));
    }

    std::string sav_ = dir_.file("demo.sav");
};

class StateSaveChip : public ChipLoop, public ::testing::WithParamInterface<ChipCase> {};

TEST_P(StateSaveChip, AStateOfAnotherChipLeavesTheGameSaving) {
    const ChipCase& c = GetParam();
    const std::string path = dir_.file("state_0.ss");
    kqtest::write_file(sav_, std::string("KQSV\x05").append(kSram - 5, '\xFF'));
    auto loop = start();

    if (c.made == When::AfterSaving) order(*loop);
    const uint32_t state_orders = orders(*loop);
    tap(*loop, vk::kF5, 1, 1);
    std::string bytes = kqtest::read_file(path);
    ASSERT_GT(bytes.size(), kSaveTypeAt);
    ASSERT_EQ(uint8_t(bytes[kSaveTypeAt]), c.made == When::AfterSaving ? 1 : 0xFF) << "SRAM, or not known yet";
    // The core's state, then a table of two 16-byte entries (the save memory, the end), then the
    // save memory.
    const size_t table = bytes.size() - 32 - kSram;
    ASSERT_EQ(bytes.substr(table, 8), std::string("\x02\0\0\0\0\x80\0\0", 8));
    if (c.chip >= 0) {
        bytes[kSaveTypeAt] = static_cast<char>(c.chip);
        if (c.save == 0) {
            bytes.resize(table);
        } else {
            for (int i = 0; i < 4; ++i) bytes[table + 4 + i] = static_cast<char>(c.save >> 8 * i);
            bytes.resize(table + 32 + c.save, '\xFF');
        }
    }
    kqtest::write_file(path, bytes);

    if (c.loaded == When::AfterSaving) order(*loop);
    const std::string memory = save_memory(*loop);
    const std::string file = kqtest::read_file(sav_);
    const uint32_t game_orders = orders(*loop);
    ASSERT_EQ(memory.size(), kSram);

    kq::ConsoleCapture console;
    tap(*loop, vk::kF9, 1, 1);
    passes(*loop, 90);  // past the next look at the save memory
    const std::string err = console.err();
    if (*c.reason != '\0') {
        demosave::expect_load_refused(console, *loop, std::string(c.reason) + "\n", sav_, memory, file, game_orders);
    } else {
        // The state's save memory; a cartridge switched to no chip has none.
        const std::string carried = c.chip == 0 ? std::string() : bytes.substr(table + 32);
        EXPECT_NE(console.out().find("Successfully loaded state from: state_0.ss\n"), std::string::npos)
            << console.out() << err;
        EXPECT_EQ(err, "");
        EXPECT_EQ(save_memory(*loop).size(), carried.size());
        EXPECT_TRUE(save_memory(*loop) == carried);
        EXPECT_EQ(orders(*loop), state_orders);
    }

    // Once the game has saved, it goes on saving: later orders reach the save file, as before.
    if (c.loaded == When::AfterSaving) {
        for (int i = 0; i < 3; ++i) order(*loop);
        EXPECT_EQ(kqtest::read_file(sav_).size(), kSram);
        EXPECT_TRUE(save_memory(*loop) == kqtest::read_file(sav_));
        const uint32_t last = orders(*loop);
        loop->tear_down();
        EXPECT_EQ(orders_in(kqtest::read_file(sav_)), last);
        EXPECT_EQ(kqtest::read_file(sav_).size(), kSram);
    }
}

constexpr When kBefore = When::BeforeFirstSave, kAfter = When::AfterSaving;

INSTANTIATE_TEST_SUITE_P(
    Chips, StateSaveChip,
    ::testing::Values(
        ChipCase{"Flash64", kAfter, kAfter, 2, 0x10000, "its save chip is Flash 64 KiB, the cartridge's is SRAM"},
        ChipCase{"Flash128", kAfter, kAfter, 3, 0x20000, "its save chip is Flash 128 KiB, the cartridge's is SRAM"},
        ChipCase{"Eeprom", kAfter, kAfter, 4, 0x2000, "its save chip is EEPROM, the cartridge's is SRAM"},
        ChipCase{"NoChip", kAfter, kAfter, 0, 0, "it has no save chip, the cartridge's is SRAM"},
        // The game's own chip; a state made before its first save, which names none.
        ChipCase{"SameChip", kAfter, kAfter, -1, 0, ""},
        ChipCase{"NamesNoChip", kBefore, kAfter, -1, 0, ""},
        // Before the game has used its save memory the state's chip stands.
        ChipCase{"Flash64BeforeFirstSave", kBefore, kBefore, 2, 0x10000, ""},
        ChipCase{"NoChipBeforeFirstSave", kBefore, kBefore, 0, 0, ""}),
    [](const ::testing::TestParamInfo<ChipCase>& info) { return std::string(info.param.name); });

// The cartridge's chip is the one the game itself first uses, whatever brought it in: what an
// undo, time travel or a state puts in afterwards does not change it, and another ROM image starts
// over.
enum class Do { Order, DroppedOrder, Undo, TimeTravel, SwitchRom, Load, Forgotten };

struct Step {
    Do what;
    const char* file = "";    // to load: early.ss (made before the first save, names no chip),
                              // own.ss (the game's SRAM state) or flash.ss (early.ss made to name
                              // Flash 64 KiB)
    const char* reason = "";  // the layer's line for a state refused, "" for one that loads
};

struct KnownCase {
    const char* name;
    std::vector<Step> steps;
    bool saves_after;            // later orders reach the save file
    bool save_file_first = true;  // the run starts with a save file (else the game has none yet)
};

void PrintTo(const KnownCase& c, std::ostream* os) { *os << c.name; }

class KnownChip : public ChipLoop, public ::testing::WithParamInterface<KnownCase> {};

TEST_P(KnownChip, StaysTheGamesOwnForTheRun) {
    const KnownCase& c = GetParam();
    const std::string initial = std::string("KQSV\x05").append(kSram - 5, '\xFF');
    kqtest::write_file(sav_, initial);
    // A run of its own makes the states: one before the game first saves, one after.
    {
        auto maker = start();
        maker->window().set_pending_save(dir_.file("early.ss"));
        passes(*maker, 2);
        order(*maker);
        maker->window().set_pending_save(dir_.file("own.ss"));
        passes(*maker, 2);
        maker->tear_down();
    }
    std::string flash = kqtest::read_file(dir_.file("early.ss"));
    ASSERT_EQ(uint8_t(flash[kSaveTypeAt]), 0xFF);
    ASSERT_EQ(uint8_t(kqtest::read_file(dir_.file("own.ss"))[kSaveTypeAt]), 1);
    // The core's state, the save memory's entry and the end of the table, the save memory.
    const size_t state_size = flash.size() - 32 - kSram;
    flash[kSaveTypeAt] = 2;
    for (int i = 0; i < 4; ++i) flash[state_size + 4 + i] = static_cast<char>(0x10000 >> 8 * i);
    flash.resize(state_size + 32 + 0x10000, '\xFF');
    kqtest::write_file(dir_.file("flash.ss"), flash);
    kqtest::write_file(sav_, initial);
    if (!c.save_file_first) std::filesystem::remove(sav_);
    std::filesystem::copy_file(demo_, dir_.file("other.gba"));

    auto loop = start();
    kq::ConsoleCapture console;
    for (const Step& step : c.steps) {
        SCOPED_TRACE(std::string("step ") + std::to_string(&step - c.steps.data()) + " " + step.file);
        const std::string memory = save_memory(*loop);
        const std::string file = kqtest::read_file(sav_);
        const uint32_t game_orders = orders(*loop);
        console.clear();
        switch (step.what) {
        case Do::Order: order(*loop); break;
        case Do::DroppedOrder:
            // The game takes the order, and its save goes to a chip that does not take it.
            tap(*loop, kKeyA);
            passes(*loop, 90);
            ASSERT_EQ(orders(*loop), game_orders + 1);
            ASSERT_EQ(describe(save_memory(*loop)), describe(memory));
            ASSERT_TRUE(save_memory(*loop) == memory);
            ASSERT_TRUE(kqtest::read_file(sav_) == file);
            break;
        case Do::Undo:
            loop->window().on_command(menu_id::kUndo);
            passes(*loop, 2);
            ASSERT_NE(console.out().find("Undo: restored order point"), std::string::npos) << console.out();
            break;
        case Do::TimeTravel:
            input_.keys_down.insert(vk::kBack);
            passes(*loop, 3 * loop->rewind_history().count() + 3);
            input_.keys_down.erase(vk::kBack);
            passes(*loop, 1);
            break;
        case Do::SwitchRom:
            loop->window().set_pending_rom(dir_.file("other.gba"));
            passes(*loop, 30);
            ASSERT_NE(console.out().find("Switching to new ROM: " + dir_.file("other.gba")), std::string::npos);
            ASSERT_EQ(console.err().find("Switching failed"), std::string::npos) << console.err();
            sav_ = dir_.file("other.sav");
            break;
        case Do::Forgotten:
            // The game stands before its first save again, as far as the library knows.
            ASSERT_EQ(kq_mgba_save_type(loop->core()), -1);
            break;
        case Do::Load: {
            const std::string path = dir_.file(step.file);
            loop->window().set_pending_load(path);
            passes(*loop, 90);  // past the next look at the save memory
            const std::string err = console.err();
            if (*step.reason != '\0') {
                const size_t failed = err.find("Failed to load state from: " + path + "\n");
                EXPECT_NE(failed, std::string::npos) << console.out() << err;
                EXPECT_LT(err.find("[mgba] kq_mgba_load_state: " + path + ": " + step.reason + "\n"), failed)
                    << err;
                EXPECT_EQ(describe(save_memory(*loop)), describe(memory));
                EXPECT_TRUE(kqtest::read_file(sav_) == file);
                EXPECT_EQ(orders(*loop), game_orders);
            } else {
                EXPECT_NE(console.out().find("Successfully loaded state from: " + path + "\n"), std::string::npos)
                    << console.out() << err;
                EXPECT_EQ(err, "");
                EXPECT_EQ(describe(save_memory(*loop)),
                          describe(kqtest::read_file(path).substr(state_size + 32)));
            }
            break;
        }
        }
        // The save file takes what the step put in the save memory.
        for (int i = 0; i < 300 && kqtest::read_file(sav_).substr(0, kSram) != save_memory(*loop); ++i)
            passes(*loop, 1);
    }

    if (c.saves_after) {
        for (int i = 0; i < 3; ++i) order(*loop);
        EXPECT_EQ(save_memory(*loop).size(), kSram);
        EXPECT_TRUE(kqtest::read_file(sav_).substr(0, kSram) == save_memory(*loop));
        const uint32_t last = orders(*loop);
        loop->tear_down();
        EXPECT_EQ(orders_in(kqtest::read_file(sav_)), last);
    }
}

constexpr const char* kFlashRefused = "its save chip is Flash 64 KiB, the cartridge's is SRAM";

Step load(const char* file, const char* reason = "") { return {Do::Load, file, reason}; }

INSTANTIATE_TEST_SUITE_P(
    Chips, KnownChip,
    ::testing::Values(
        KnownCase{"UndoneFirstSave", {{Do::Order}, {Do::Undo}, {Do::Forgotten}, load("flash.ss", kFlashRefused)}, true},
        KnownCase{"TimeTravelBeforeFirstSave",
                  {{Do::Order}, {Do::TimeTravel}, {Do::Forgotten}, load("flash.ss", kFlashRefused)},
                  true},
        // A state of another chip before the first save loads, and does not close the way back.
        KnownCase{"AnotherChipFirst", {load("flash.ss"), load("own.ss")}, true},
        KnownCase{"OwnChipAfterUndo", {{Do::Order}, {Do::Undo}, {Do::Forgotten}, load("own.ss")}, true},
        KnownCase{"NamesNoChipAfterFirstSave", {{Do::Order}, load("early.ss")}, true},
        KnownCase{"AnotherRomImage", {{Do::Order}, {Do::SwitchRom}, {Do::Forgotten}, load("flash.ss")}, false},
        // The game's first save counts also into the chip a state brought in; a save the chip in
        // place drops does not.
        KnownCase{"OwnStateFirst", {load("own.ss"), {Do::Order}, load("flash.ss", kFlashRefused)}, true},
        KnownCase{"OwnStateFirstWithoutASaveFile",
                  {load("own.ss"), {Do::Order}, load("flash.ss", kFlashRefused)},
                  true,
                  false},
        KnownCase{"OwnStateFirstThenUndo",
                  {load("own.ss"), {Do::Order}, {Do::Undo}, load("flash.ss", kFlashRefused)},
                  true},
        KnownCase{"SaveDroppedByAnotherChip",
                  {load("flash.ss"), {Do::DroppedOrder}, load("own.ss"), {Do::Order}, load("flash.ss", kFlashRefused)},
                  true}),
    [](const ::testing::TestParamInfo<KnownCase>& info) { return std::string(info.param.name); });

}  // namespace
