// Start routine at 0x0807AD10 and the runtime set-up routine at 0x0807AD00 that it calls.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

// Saves lr on the guest stack, then exits to 0x0807AD01, which is the set-up routine's block at
// 0x0807AD00 with the Thumb bit set.
void block_0807AD10(NativeMachine& m) {
    enter_thumb_block(m, 0x0807AD10);
    push_words(m, {m.regs[kLr]});
    trace_step(m, 0x0807AD10, "push {lr}");
    exit_call(m, 0x0807AD12, 0x0807AD01);
}

// Runs after the set-up routine returns and calls the block at 0x080386E4.
void block_0807AD16(NativeMachine& m) {
    enter_thumb_block(m, 0x0807AD16);
    exit_call(m, 0x0807AD16, 0x080386E5);
}

// Zeroes r0 and r1 as the arguments for the call to 0x0807AE60.
void block_0807AD00(NativeMachine& m) {
    enter_thumb_block(m, 0x0807AD00);
    push_words(m, {m.regs[kLr]});
    trace_step(m, 0x0807AD00, "push {lr}");
    m.regs[0] = 0;
    trace_step(m, 0x0807AD02, "movs r0, #0x00000000");
    m.regs[1] = 0;
    trace_step(m, 0x0807AD04, "movs r1, #0x00000000");
    exit_call(m, 0x0807AD06, 0x0807AE61);
}

void block_0807AD0A(NativeMachine& m) {
    enter_thumb_block(m, 0x0807AD0A);
    exit_call(m, 0x0807AD0A, 0x0807ACE9);
}

// Pops the lr that block_0807AD00 pushed into pc and returns there.
void block_0807AD0E(NativeMachine& m) {
    enter_thumb_block(m, 0x0807AD0E);
    m.regs[kPc] = pop_word(m);
    exit_to(m, 0x0807AD0E, "pop {pc}", m.regs[kPc]);
}
