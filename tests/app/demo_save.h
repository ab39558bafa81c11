// The demo's save memory as the tests read it, and what a quick load leaves.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../demo/demo_layout.h"
#include "app/game_loop.h"
#include "backend/mgba_layer.h"
#include "core/console.h"
#include "test_support.h"

namespace demosave {

// The demo's save: "KQSV", the order count (u32 LE), one acted flag per unit.
inline uint32_t orders_in(const std::string& save) {
    if (save.size() < 8 || save.compare(0, 4, "KQSV") != 0) return 0xFFFFFFFFu;
    return uint8_t(save[4]) | uint8_t(save[5]) << 8 | uint8_t(save[6]) << 16 | uint32_t(uint8_t(save[7])) << 24;
}

inline std::string save_memory(GameLoop& loop) {
    std::vector<uint8_t> memory;
    EXPECT_TRUE(kq_mgba_read_save_memory(loop.core(), memory));
    return std::string(memory.begin(), memory.end());
}

// Size and first bytes of a save, for failure messages.
inline std::string describe(const std::string& save) {
    std::string out = std::to_string(save.size()) + " bytes:";
    char byte[4];
    for (size_t i = 0; i < save.size() && i < 8; ++i) {
        std::snprintf(byte, sizeof byte, " %02x", static_cast<unsigned>(static_cast<uint8_t>(save[i])));
        out += byte;
    }
    return out;
}

// After a quick load of state_0.ss that must load: it says so and nothing else, the save memory is
// `memory` and the game's order count `orders`.
inline void expect_load_taken(const kq::ConsoleCapture& console, GameLoop& loop, const std::string& memory,
                              uint32_t orders) {
    EXPECT_NE(console.out().find("Successfully loaded state from: state_0.ss\n"), std::string::npos)
        << console.out() << console.err();
    EXPECT_EQ(console.err(), "");
    EXPECT_EQ(describe(save_memory(loop)), describe(memory));
    EXPECT_TRUE(save_memory(loop) == memory);
    EXPECT_EQ(kq_mgba_read16(loop.core(), kqdemo::kOrderCount), orders);
}

// After a quick load of state_0.ss that must not load: the layer's line with `reason` (when given)
// comes before the failure line, nothing says it loaded, and the save memory, the save file `sav`
// and the game's order count are still `memory`, `file` and `orders`.
inline void expect_load_refused(const kq::ConsoleCapture& console, GameLoop& loop, const std::string& reason,
                                const std::string& sav, const std::string& memory, const std::string& file,
                                uint32_t orders) {
    const std::string err = console.err();
    const size_t failed = err.find("Failed to load state from: state_0.ss\n");
    EXPECT_NE(failed, std::string::npos) << console.out() << err;
    if (!reason.empty()) {
        EXPECT_LT(err.find("[mgba] kq_mgba_load_state: state_0.ss: " + reason), failed) << err;
    }
    EXPECT_EQ(console.out().find("Successfully loaded state"), std::string::npos) << console.out();
    EXPECT_EQ(describe(save_memory(loop)), describe(memory));
    EXPECT_TRUE(save_memory(loop) == memory);
    EXPECT_TRUE(kqtest::read_file(sav) == file);
    EXPECT_EQ(kq_mgba_read16(loop.core(), kqdemo::kOrderCount), orders);
}

}  // namespace demosave
