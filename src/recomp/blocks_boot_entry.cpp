// ARM entry code at 0x080000C0: processor modes, stack pointers, jump to the start routine.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

void block_080000C0(NativeMachine& m) {
    m.regs[kPc] = 0x080000C0;
    m.trace("Executing generated block 0x080000C0");
    m.regs[0] = 0x12;
    trace_step(m, 0x080000C0, "mov r0, #0x00000012");
    m.cpsr = m.regs[0];
    trace_step(m, 0x080000C4, "msr cpsr_fc, r0");
    m.regs[kSp] = 0x03007F80;
    trace_step(m, 0x080000C8, "ldr sp, [pc] ; [080000E8] = 0x03007F80");
    m.regs[0] = 0x1F;
    trace_step(m, 0x080000CC, "mov r0, #0x0000001F");
    m.cpsr = m.regs[0];
    trace_step(m, 0x080000D0, "msr cpsr_fc, r0");
    m.regs[kSp] = 0x03007C00;  // one sp register: the IRQ stack value is overwritten
    trace_step(m, 0x080000D4, "ldr sp, [pc] ; [080000EC] = 0x03007C00");
    m.regs[1] = 0x0807AD11;
    trace_step(m, 0x080000D8, "ldr r1, [pc] ; [080000F0] = 0x0807AD11");
    m.regs[kLr] = 0x080000E4;
    trace_step(m, 0x080000DC, "mov lr, pc ; lr = 0x080000E4");
    exit_to(m, 0x080000E0, "bx r1", m.regs[1]);
}
