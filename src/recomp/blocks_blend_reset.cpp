// Blend set-up at 0x0800F1B0 with the blend shadow reset at 0x0800F170.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

// Clears the halfword at 0x03003388, then ORs 0x3F into its low byte, leaving 0x003F. It zeroes
// the three other halfwords and returns through lr unchanged.
void block_0800F170(NativeMachine& m) {
    enter_thumb_block(m, 0x0800F170);
    auto& r = m.regs;
    r[2] = 0x03003388;  // BLDCNT shadow
    r[3] = 0;
    store16(m, 0x03003388, r[3]);
    r[0] = load8(m, 0x03003388) | 0x3F;  // every first-target layer
    store8(m, 0x03003388, r[0]);
    r[0] = 0x03001E60;
    store16(m, r[0], r[3]);
    r[0] = 0x03002F30;
    store16(m, r[0], r[3]);
    r[0] = 0x03001E40;
    store16(m, r[0], r[3]);
    trace_step(m, 0x0800F170, "reset sound/dma control registers");
    exit_to(m, 0x0800F19E, "bx lr", r[kLr]);
}

// Saves the caller's lr, then calls block_0800F170. exit_call sets lr to 0x0800F1B7, so the return
// enters block_0800F1B6.
void block_0800F1B0(NativeMachine& m) {
    enter_thumb_block(m, 0x0800F1B0);
    push_words(m, {m.regs[kLr]});
    trace_step(m, 0x0800F1B0, "push {lr}");
    exit_call(m, 0x0800F1B2, 0x0800F171);
}

void block_0800F1B6(NativeMachine& m) {
    enter_thumb_block(m, 0x0800F1B6);
    auto& r = m.regs;
    r[1] = 0x03003388;
    // Reached after block_0800F170, so the low byte becomes 0x3F | 0xC0 = 0xFF.
    r[0] = load8(m, 0x03003388) | 0xC0;  // brightness decrease
    store8(m, 0x03003388, r[0]);
    r[0] = 0x1F;
    r[1] = 0x03001E40;
    store16(m, 0x03001E40, r[0]);
    trace_step(m, 0x0800F1B6, "enable engine control shadows");
    exit_call(m, 0x0800F1C6, 0x08010975);
}

void block_0800F1CA(NativeMachine& m) {
    enter_thumb_block(m, 0x0800F1CA);
    // Takes back the lr pushed by block_0800F1B0, ending the sequence begun there.
    m.regs[0] = pop_word(m);
    trace_step(m, 0x0800F1CA, "pop {r0}");
    exit_to(m, 0x0800F1CC, "bx r0", m.regs[0]);
}
