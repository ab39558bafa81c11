// System initialisation entry at 0x080386B4 and the first block of the system initialisation
// routine at 0x080385CC.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

void block_080386B4(NativeMachine& m) {
    enter_thumb_block(m, 0x080386B4);
    push_words(m, {m.regs[kLr]});
    trace_step(m, 0x080386B4, "push {lr}");
    exit_call(m, 0x080386B6, 0x080385CD);
}

void block_080385CC(NativeMachine& m) {
    enter_thumb_block(m, 0x080385CC);
    auto& r = m.regs;
    push_words(m, {r[4], r[kLr]});
    r[0] = 0x03004440;
    r[4] = 0;
    store32(m, 0x03004440, r[4]);
    trace_step(m, 0x080385CC, "clear system init global");
    exit_call(m, 0x080385D4, 0x0800F1B1);
}
