// Unit initialiser at 0x080149E0 with the table reset (0x0801A69C) and the unit-entry
// initialiser (0x08014C98).
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

namespace {

constexpr uint32_t kUnitEntries = 0x02011D24;  // 16-byte entries

}  // namespace

void block_080149E0(NativeMachine& m) {
    enter_thumb_block(m, 0x080149E0);
    auto& r = m.regs;
    push_words(m, {r[4], r[5], r[6], r[kLr]});
    r[0] = 0x03002F20;
    r[4] = 0;
    store32(m, 0x03002F20, r[4]);
    trace_step(m, 0x080149E0, "clear unit initializer global");
    exit_call(m, 0x080149E8, 0x0801A69D);
}

// Arguments of the unit-entry call for entry r4.
void block_080149EC(NativeMachine& m) {
    enter_thumb_block(m, 0x080149EC);
    auto& r = m.regs;
    r[0] = 0x10;
    r[1] = 0x03002F60;
    store16(m, 0x03002F60, r[0]);
    r[0] = 0x03001D38;
    store16(m, r[0], r[4]);
    r[5] = 0x100;
    r[6] = 0x03002F00;
    r[0] = r[6] + r[4];
    r[1] = 0;
    store8(m, r[0], r[1]);
    r[0] = r[4];
    r[1] = r[5];
    r[2] = r[5];
    r[3] = 0;
    trace_step(m, 0x080149EC, "prepare first unit entry");
    exit_call(m, 0x08014A0C, 0x08014C99);
}

// Entry r0 gets the halfwords r1, r2 and r3.
void block_08014C98(NativeMachine& m) {
    enter_thumb_block(m, 0x08014C98);
    auto& r = m.regs;
    push_words(m, {r[4], r[5], r[kLr]});
    r[5] = kUnitEntries;
    r[4] = kUnitEntries + 16 * r[0];
    store16(m, r[4], r[1]);
    store16(m, r[4] + 2, r[2]);
    store16(m, r[4] + 4, r[3]);
    trace_step(m, 0x08014C98, "initialize unit entry");
    exit_call(m, 0x08014CA6, 0x08014BF9);
}

// Clears the first word of all 129 global-table entries and a few globals.
void block_0801A69C(NativeMachine& m) {
    enter_thumb_block(m, 0x0801A69C);
    auto& r = m.regs;
    push_words(m, {r[4], r[5], r[kLr]});
    r[2] = 0;
    r[4] = 0x03001ED8;
    r[5] = 0x02012448;
    for (uint32_t k = 0; k <= 128; ++k) store32(m, r[5] + 12 * k, r[2]);
    store32(m, r[4] + 4, 0);
    store16(m, r[4], 0);
    store32(m, r[5] + 4, 0);
    trace_step(m, 0x0801A69C, "reset global table");
    r[4] = pop_word(m);
    r[5] = pop_word(m);
    r[1] = pop_word(m);
    exit_to(m, 0x0801A6CA, "pop {r4, r5}; pop {r1}; bx r1", r[1]);
}
