// Body of the system initialisation routine from 0x080385D8 (a chain of calls) and the three
// leaf routines it calls at 0x08038260, 0x0803826C and 0x080385BC.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

// Passes 0 in r0 to the leaf at 0x08038260, which stores it to the word at 0x03004478.
void block_080385D8(NativeMachine& m) {
    enter_thumb_block(m, 0x080385D8);
    m.regs[0] = 0;
    trace_step(m, 0x080385D8, "movs r0, #0");
    exit_call(m, 0x080385DA, 0x08038261);
}

// Passes 0 in r0 to the leaf at 0x0803826C, which stores it to the word at 0x03004460.
void block_080385DE(NativeMachine& m) {
    enter_thumb_block(m, 0x080385DE);
    m.regs[0] = 0;
    trace_step(m, 0x080385DE, "movs r0, #0");
    exit_call(m, 0x080385E0, 0x0803826D);
}

// Six system globals from r4.
void block_080385E4(NativeMachine& m) {
    enter_thumb_block(m, 0x080385E4);
    auto& r = m.regs;
    // Every store writes r4, at byte, word or halfword width. r0 is reloaded with each address, so
    // it holds 0x030036B0 when the call is made.
    r[0] = 0x03004434;
    store8(m, r[0], r[4]);
    for (uint32_t address : {0x03004358u, 0x030035E0u, 0x030043D4u, 0x030047E0u}) {
        r[0] = address;
        store32(m, r[0], r[4]);
    }
    r[0] = 0x030036B0;
    store16(m, r[0], r[4]);
    trace_step(m, 0x080385E4, "clear system globals");
    // The leaf at 0x080385BC zeroes the halfword at 0x030047E4 and returns.
    exit_call(m, 0x080385FC, 0x080385BD);
}

// This block and the three that follow it each make only the next call of the chain. Each target
// is a block address plus the Thumb bit.
void block_08038600(NativeMachine& m) {
    enter_thumb_block(m, 0x08038600);
    exit_call(m, 0x08038600, 0x0801B821);
}

void block_08038604(NativeMachine& m) {
    enter_thumb_block(m, 0x08038604);
    exit_call(m, 0x08038604, 0x08034C99);
}

void block_08038608(NativeMachine& m) {
    enter_thumb_block(m, 0x08038608);
    exit_call(m, 0x08038608, 0x08034C75);
}

void block_0803860C(NativeMachine& m) {
    enter_thumb_block(m, 0x0803860C);
    exit_call(m, 0x0803860C, 0x080149E1);
}

// Writes the word at 0x03004478 from r0, leaves that address in r1 and returns through lr.
void block_08038260(NativeMachine& m) {
    enter_thumb_block(m, 0x08038260);
    m.regs[1] = 0x03004478;
    store32(m, m.regs[1], m.regs[0]);
    trace_step(m, 0x08038260, "store state word");
    exit_to(m, 0x08038264, "bx lr", m.regs[kLr]);
}

// Has the same shape as the leaf above, but its word is at 0x03004460.
void block_0803826C(NativeMachine& m) {
    enter_thumb_block(m, 0x0803826C);
    m.regs[1] = 0x03004460;
    store32(m, m.regs[1], m.regs[0]);
    trace_step(m, 0x0803826C, "store state word");
    exit_to(m, 0x08038270, "bx lr", m.regs[kLr]);
}

// Zeroes the halfword at 0x030047E4. It leaves r0 at zero and r1 holding the address.
void block_080385BC(NativeMachine& m) {
    enter_thumb_block(m, 0x080385BC);
    m.regs[0] = 0;
    m.regs[1] = 0x030047E4;
    store16(m, 0x030047E4, 0);
    trace_step(m, 0x080385BC, "reset system halfword");
    exit_to(m, 0x080385C2, "bx lr", m.regs[kLr]);
}
