// Seed store routine at 0x08010A78.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

// Stores r0 to the word at 0x03001D30, leaves that address in r1 and returns through lr.
void block_08010A78(NativeMachine& m) {
    enter_thumb_block(m, 0x08010A78);
    m.regs[1] = 0x03001D30;
    store32(m, 0x03001D30, m.regs[0]);
    trace_step(m, 0x08010A78, "store seed literal");
    exit_to(m, 0x08010A7C, "bx lr", m.regs[kLr]);
}
