// Interrupt set-up routine at 0x0807AE60, translated for zero arguments only.
#include <stdexcept>

#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

void block_0807AE60(NativeMachine& m) {
    enter_thumb_block(m, 0x0807AE60);
    auto& r = m.regs;
    // Any nonzero r0 or r1 throws, so callers must pass zeros, as block_0807AE14 does.
    if (r[0] != 0 || r[1] != 0) throw std::runtime_error("block_0807AE60 only supports initial r0=0/r1=0 path");
    r[2] = r[1];
    trace_step(m, 0x0807AE60, "adds r2, r1, #0");
    r[0] = 0x03000710;  // interrupt shadow
    store32(m, r[0], r[2]);
    r[1] = load32(m, 0x03000710);
    trace_step(m, 0x0807AE84, "ldr/str interrupt shadow 0x03000710");
    // The shadow was just set to 0, so IE is written 0 here and IME is cleared next, leaving every
    // interrupt source disabled.
    r[0] = 0x04000200;
    store16(m, r[0], r[1]);  // IE
    r[2] = r[1] & 0x00010000;
    trace_step(m, 0x0807AEA4, "strh IE 0x04000200");
    r[0] = 0x04000208;
    store16(m, r[0], 0);  // IME
    trace_step(m, 0x0807AEC8, "strh IME 0x04000208");
    exit_to(m, 0x0807AECC, "bx lr", r[kLr]);
}
