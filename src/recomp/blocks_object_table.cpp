// Object state check at 0x08015FB4 with its state routine (0x0801AC1C) and table copy (0x08015D1C).
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

void block_08015FB4(NativeMachine& m) {
    enter_thumb_block(m, 0x08015FB4);
    auto& r = m.regs;
    // r4 carries 0x0202D000 across the state call, so block_08015FC0 can pass it as the copy
    // source.
    push_words(m, {r[4], r[kLr]});
    r[4] = 0x0202D000;  // buffer
    r[0] = 0;
    r[1] = 0x0202D000;
    trace_step(m, 0x08015FB4, "push {r4, lr}; prepare object state check");
    exit_call(m, 0x08015FBC, 0x0801AC1D);
}

void block_08015FC0(NativeMachine& m) {
    enter_thumb_block(m, 0x08015FC0);
    auto& r = m.regs;
    // A nonzero status skips the copy and returns. block_0801AC1C always sets r0 to 0, so from
    // that routine the copy always runs.
    if (r[0] != 0) {
        r[4] = pop_word(m);
        r[0] = pop_word(m);
        exit_to(m, 0x08015FCA, "pop {r4}; pop {r0}; bx r0", r[0]);
        return;
    }
    r[0] = r[4];
    trace_step(m, 0x08015FC0, "state check passed; call object copy");
    exit_call(m, 0x08015FC6, 0x08015D1D);
}

void block_08015FCA(NativeMachine& m) {
    enter_thumb_block(m, 0x08015FCA);
    auto& r = m.regs;
    r[4] = pop_word(m);
    r[0] = pop_word(m);
    exit_to(m, 0x08015FCA, "pop {r4}; pop {r0}; bx r0", r[0]);
}

// Object state routine, performed whole; the status is 0.
void block_0801AC1C(NativeMachine& m) {
    enter_thumb_block(m, 0x0801AC1C);
    auto& r = m.regs;
    r[kSp] -= 44;
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t address = 0x02012A88 + i;
        // Both loads read the same byte, so merging bit 4 of one with the other bits of the other
        // writes each byte at 0x02012A88 back with its value unchanged.
        const uint32_t first = load8(m, address);
        const uint32_t second = load8(m, address);
        store8(m, address, (first & 0x10) | (second & ~0x10u));
    }
    // Copies the 16 bytes at 0x02012A78 down to 0x02012A68. The two ranges do not overlap.
    for (uint32_t i = 0; i < 16; ++i) store8(m, 0x02012A68 + i, load8(m, 0x02012A78 + i));
    r[0] = 0;
    trace_step(m, 0x0801AC1C, "refresh object state flags and return status");
    r[kSp] += 44;
    r[1] = r[kLr];
    exit_to(m, 0x0801AD1C, "bx r1", r[kLr]);
}

// Object table copy, performed whole; the copy routine at 0x0807A8A1 is done here byte by byte.
void block_08015D1C(NativeMachine& m) {
    enter_thumb_block(m, 0x08015D1C);
    auto& r = m.regs;
    r[kSp] -= 24;
    const uint32_t source = r[0];
    // The first 1268 source bytes go to 0x02011F4C and the next 36 go to 0x0201F9A8. That is 1304
    // in all, which is the value returned in r0.
    for (uint32_t i = 0; i < 1268; ++i) store8(m, 0x02011F4C + i, load8(m, source + i));
    for (uint32_t i = 1268; i < 1304; ++i) store8(m, 0x0201F9A8 + (i - 1268), load8(m, source + i));
    trace_step(m, 0x08015D1C, "copy object tables via 0x0807A8A1");
    r[0] = 1304;
    r[kSp] += 24;
    r[1] = r[kLr];
    exit_to(m, 0x08015D94, "bx r1", r[kLr]);
}
