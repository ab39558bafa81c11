// A state file made for another save chip than the cartridge's, loaded in the running loop on the
// demo, an SRAM game (needs a display: the suite runs under Xvfb).
#include <string>

#include "core/console.h"
#include "demo_save.h"
#include "loop_fixture.h"

namespace {

using looptest::kKeyA;
namespace vk = kqp::vk;

constexpr size_t kSaveTypeAt = 0x2E0;  // the save chip's byte in the core's state
constexpr size_t kSram = 0x8000;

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

class StateSaveChip : public looptest::DemoLoop, public ::testing::WithParamInterface<ChipCase> {
protected:
    // An order, and the time for the save file to take it.
    void order(GameLoop& loop) {
        tap(loop, kKeyA);
        for (int i = 0; i < 300 && orders_in(kqtest::read_file(sav_)) != orders(loop); ++i) passes(loop, 1);
        ASSERT_EQ(orders_in(kqtest::read_file(sav_)), orders(loop));
    }

    const std::string sav_ = dir_.file("demo.sav");
};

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

}  // namespace
