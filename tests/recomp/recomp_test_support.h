#pragma once
// Runs the boot trace step by step and checks registers and memory against small tables.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "recomp/dispatcher.h"
#include "recomp/generated_blocks.h"
#include "recomp/native_trace.h"

namespace rt {

// The run up to a dispatch number; 0 means the entry block only.
struct Runner {
    std::unique_ptr<NativeMachine> machine = make_trace_machine();
    int done = -1;

    NativeMachine& to(int dispatch) {
        if (done < 0) {
            block_080000C0(*machine);
            done = 0;
        }
        while (done < dispatch) {
            dispatch_generated_block(*machine);
            ++done;
        }
        return *machine;
    }
    NativeMachine& m() { return *machine; }
};

struct Reg {
    int index;
    uint32_t value;
};

struct Mem {
    uint32_t address;
    int width;  // 1, 2 or 4
    uint32_t value;
};

inline uint32_t read(NativeMachine& m, uint32_t address, int width) {
    switch (width) {
    case 1: return native_read8(m.memory, address);
    case 2: return native_read16(m.memory, address);
    default: return native_read32(m.memory, address);
    }
}

inline std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

inline void expect_regs(const NativeMachine& m, std::initializer_list<Reg> regs) {
    for (const Reg& r : regs) {
        EXPECT_EQ(hex(m.regs[r.index]), hex(r.value)) << "r" << r.index;
    }
}

inline void expect_mem(NativeMachine& m, std::initializer_list<Mem> cells) {
    for (const Mem& c : cells) {
        EXPECT_EQ(hex(read(m, c.address, c.width)), hex(c.value)) << "at " << hex(c.address) << " width " << c.width;
    }
}

// Lines a call added to the machine's trace.
inline std::vector<std::string> lines_since(const NativeMachine& m, size_t before) {
    return std::vector<std::string>(m.trace_lines.begin() + static_cast<long>(before), m.trace_lines.end());
}

}  // namespace rt
