#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "recomp/native_memory.h"

// Banked registers of one processor mode; the middle word is that mode's stack pointer.
struct BankedRegisters {
    std::array<uint32_t, 3> words{};
};

// Guest registers, memory and trace that the generated blocks run on.
struct NativeMachine {
    std::array<uint32_t, 16> regs{};  // r13 sp, r14 lr, r15 pc
    uint32_t cpsr = 0;
    bool thumb = false;
    bool trace_enabled = false;
    std::vector<std::string> trace_lines;
    uint32_t next_target = 0;  // Thumb bit included
    NativeMemory memory;
    uint8_t spare_byte = 0;
    uint16_t spare_halfword = 0;
    BankedRegisters bank_irq{{0, 0x03007FA0, 0}};
    BankedRegisters bank_svc{{0, 0x03007FE0, 0}};

    NativeMachine() = default;
    NativeMachine(const NativeMachine&) = delete;
    NativeMachine& operator=(const NativeMachine&) = delete;

    // Appends the line while tracing is enabled; drops it otherwise.
    void trace(std::string line);
    void set_next_target(uint32_t address);
};

inline constexpr int kSp = 13;
inline constexpr int kLr = 14;
inline constexpr int kPc = 15;
