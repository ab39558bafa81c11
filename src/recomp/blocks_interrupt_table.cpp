// Interrupt-table routine at 0x0807AE14: interrupt set-up, two DMA3 requests, handler pointer.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

void block_0807AE14(NativeMachine& m) {
    enter_thumb_block(m, 0x0807AE14);
    auto& r = m.regs;
    // r4 is saved because it carries 0x03000718 across the second DMA call to the handler pointer
    // store.
    push_words(m, {r[4], r[kLr]});
    r[0] = 0;
    r[1] = 0;
    trace_step(m, 0x0807AE14, "push {r4, lr}; movs r0/r1, #0");
    exit_call(m, 0x0807AE1A, 0x0807AE61);
}

void block_0807AE1E(NativeMachine& m) {
    enter_thumb_block(m, 0x0807AE1E);
    auto& r = m.regs;
    r[0] = 0x0827D36C;  // initial callback table in the cartridge
    r[1] = 0x03006630;
    // 0x1E halfword units make 60 bytes copied into the callback table that block_0807AE50 indexes
    // by slot.
    r[2] = 0x1E;
    trace_step(m, 0x0807AE1E, "ldr r0/r1; movs r2, #0x1E");
    exit_call(m, 0x0807AE24, 0x0807B2DD);
}

void block_0807AE28(NativeMachine& m) {
    enter_thumb_block(m, 0x0807AE28);
    auto& r = m.regs;
    r[0] = 0x0801BBCC;  // interrupt handler code in the cartridge
    r[4] = 0x03000718;
    // 0x100 halfwords make 512 bytes of handler code copied to 0x03000718, the same address r4
    // keeps for later.
    r[2] = 0x100;
    r[1] = r[4];
    trace_step(m, 0x0807AE28, "ldr r0/r4; movs/lsls r2, #0x100; adds r1, r4, #0");
    exit_call(m, 0x0807AE32, 0x0807B2DD);
}

void block_0807AE36(NativeMachine& m) {
    enter_thumb_block(m, 0x0807AE36);
    auto& r = m.regs;
    r[0] = 0x03007FFC;  // handler pointer
    // The handler pointer ends up at the IWRAM copy, not at 0x0801BBCC.
    store32(m, r[0], r[4]);
    trace_step(m, 0x0807AE36, "ldr r0; str r4, [r0]");
    r[4] = pop_word(m);
    // Pops the saved lr straight into pc, ending the routine begun at block_0807AE14.
    r[kPc] = pop_word(m);
    exit_to(m, 0x0807AE3A, "pop {r4, pc}", r[kPc]);
}
