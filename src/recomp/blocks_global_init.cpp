// Global initialisation routine at 0x0801A768 and the two routines it calls.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

void block_0801A768(NativeMachine& m) {
    enter_thumb_block(m, 0x0801A768);
    auto& r = m.regs;
    // Three pushed words put the caller's stack 12 bytes above sp. block_08038734 stores the fifth
    // argument at its own sp, which is why it is read at sp + 12.
    push_words(m, {r[4], r[5], r[kLr]});
    r[5] = load32(m, r[kSp] + 12);  // fifth argument, on the caller's stack
    r[4] = 0x02012A54;
    // The arguments land at 0x02012A54, 0x02012A58, 0x02012A5C, 0x02012A60 and 0x02012A64 in turn.
    // r3 is the exception: it is stored as a single byte.
    store32(m, r[4], r[0]);
    r[0] = 0x02012A58;
    store32(m, r[0], r[1]);
    r[0] = 0x02012A5C;
    store32(m, r[0], r[2]);
    r[0] = 0x02012A60;
    store8(m, r[0], r[3]);
    r[0] = 0x02012A64;
    store32(m, r[0], r[5]);
    trace_step(m, 0x0801A768, "store global init parameters");
    exit_call(m, 0x0801A780, 0x0801AFC9);
}

void block_0801A784(NativeMachine& m) {
    enter_thumb_block(m, 0x0801A784);
    m.regs[0] = 0;
    trace_step(m, 0x0801A784, "movs r0, #0");
    exit_call(m, 0x0801A786, 0x0801B2B9);
}

void block_0801A78A(NativeMachine& m) {
    enter_thumb_block(m, 0x0801A78A);
    auto& r = m.regs;
    // Restores the r4 and r5 pushed by block_0801A768 and returns through the saved lr.
    r[4] = pop_word(m);
    r[5] = pop_word(m);
    r[0] = pop_word(m);
    exit_to(m, 0x0801A78A, "pop {r4, r5}; pop {r0}; bx r0", r[0]);
}

// Save-hardware probe routine; the probe it calls at 0x080797FD is replaced by a fixed result of 0.
void block_0801AFC8(NativeMachine& m) {
    enter_thumb_block(m, 0x0801AFC8);
    auto& r = m.regs;
    push_words(m, {r[4], r[kLr]});
    r[4] = 0x02012B3C;
    trace_step(m, 0x0801AFCC, "host hardware probe for 0x080797FD");
    // With the probe result fixed at 0, the flag at 0x02012B3C is first written 0 and then 1. The
    // test maps a zero low byte to 1 and any other value to 0.
    r[0] = 0;
    store8(m, 0x02012B3C, r[0]);
    r[0] = (r[0] & 0xFF) == 0 ? 1 : 0;
    store8(m, 0x02012B3C, r[0]);
    trace_step(m, 0x0801AFC8, "normalize save probe flag");
    r[4] = pop_word(m);
    r[0] = pop_word(m);
    exit_to(m, 0x0801AFE8, "bx r0", r[0]);
}

// Table-state routine, performed whole.
void block_0801B2B8(NativeMachine& m) {
    enter_thumb_block(m, 0x0801B2B8);
    auto& r = m.regs;
    // The 36-byte frame is reserved and released. The only lasting effect is zeroing the 17 words
    // from 0x02012AF8 to 0x02012B38 inclusive.
    r[kSp] -= 36;
    store32(m, r[kSp], r[0]);
    for (uint32_t address = 0x02012AF8; address <= 0x02012B38; address += 4) store32(m, address, 0);
    trace_step(m, 0x0801B2B8, "initialize global table state");
    r[kSp] += 36;
    r[0] = r[kLr];
    exit_to(m, 0x0801B468, "bx r0", r[kLr]);
}
