#pragma once
// Shared steps of the generated blocks: entry, trace lines, guest stack and exits.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "recomp/native_machine.h"

inline std::string hex8(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

inline uint32_t sext16(uint32_t value) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value & 0xFFFF)));
}

inline uint32_t load32(NativeMachine& m, uint32_t address) { return native_read32(m.memory, address); }
inline uint32_t load16(NativeMachine& m, uint32_t address) { return native_read16(m.memory, address); }
inline uint32_t load8(NativeMachine& m, uint32_t address) { return native_read8(m.memory, address); }
inline void store32(NativeMachine& m, uint32_t address, uint32_t value) { native_write32(m.memory, address, value); }
inline void store16(NativeMachine& m, uint32_t address, uint32_t value) {
    native_write16(m.memory, address, static_cast<uint16_t>(value));
}
inline void store8(NativeMachine& m, uint32_t address, uint32_t value) {
    native_write8(m.memory, address, static_cast<uint8_t>(value));
}

inline void enter_thumb_block(NativeMachine& m, uint32_t address) {
    m.thumb = true;
    m.next_target = 0;
    m.regs[kPc] = address | 1;
    m.trace("Executing generated Thumb block 0x" + hex8(address));
}

// One body line: the step's guest address, ": " and its text.
inline void trace_step(NativeMachine& m, uint32_t address, std::string_view text) {
    m.trace(hex8(address) + ": " + std::string(text));
}

// Stores the values upward from the lowered sp (lowest register first, lr last).
inline void push_words(NativeMachine& m, std::initializer_list<uint32_t> values) {
    m.regs[kSp] -= static_cast<uint32_t>(4 * values.size());
    uint32_t at = m.regs[kSp];
    for (uint32_t value : values) {
        store32(m, at, value);
        at += 4;
    }
}

inline uint32_t pop_word(NativeMachine& m) {
    const uint32_t value = load32(m, m.regs[kSp]);
    m.regs[kSp] += 4;
    return value;
}

// bl exit: lr = the bl's address + 4 with the Thumb bit, then the bl line.
inline void exit_call(NativeMachine& m, uint32_t bl_address, uint32_t target) {
    m.regs[kLr] = (bl_address + 4) | 1;
    m.regs[kPc] = target;
    trace_step(m, bl_address, "bl 0x" + hex8(target));
    m.set_next_target(target);
}

// Any other exit with a line: pc = target, the line, the next target.
inline void exit_to(NativeMachine& m, uint32_t line_address, std::string_view text, uint32_t target) {
    m.regs[kPc] = target;
    trace_step(m, line_address, text);
    m.set_next_target(target);
}
