// Callback registration at 0x0807AE50: r0 = slot, r1 = callback address.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

void block_0807AE50(NativeMachine& m) {
    enter_thumb_block(m, 0x0807AE50);
    auto& r = m.regs;
    r[2] = 0x03006630;  // callback table
    r[0] = r[2] + 4 * r[0];
    store32(m, r[0], r[1]);
    trace_step(m, 0x0807AE50, "register callback");
    exit_to(m, 0x0807AE58, "bx lr", r[kLr]);
}
