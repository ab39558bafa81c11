// Mode initialiser at 0x08034C74 with the defaults initialiser (0x08034BA8), the order-byte
// routine (0x08024EC4) and the mode-byte routine (0x08034C64): the state record at 0x03004310.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

namespace {

// Base of the state record that every block here writes at fixed offsets.
constexpr uint32_t kRecord = 0x03004310;

}  // namespace

void block_08034C74(NativeMachine& m) {
    enter_thumb_block(m, 0x08034C74);
    auto& r = m.regs;
    // r4 and r5 stay live across both calls. block_08034C8A uses r4 as the record base and r5 = 1
    // as the value for offset 9.
    push_words(m, {r[4], r[5], r[kLr]});
    r[4] = kRecord;
    r[5] = 1;
    store8(m, r[4] + 0x0C, 1);
    r[0] = 3;
    // Offset 0x01 is set to 3. block_08034BFA later tests this byte as the mode.
    store8(m, r[4] + 0x01, r[0]);
    store8(m, r[4] + 0x02, r[5]);
    trace_step(m, 0x08034C74, "initialize mode state prefix");
    exit_call(m, 0x08034C82, 0x08034BA9);
}

void block_08034C86(NativeMachine& m) {
    enter_thumb_block(m, 0x08034C86);
    exit_call(m, 0x08034C86, 0x08034C65);
}

void block_08034C8A(NativeMachine& m) {
    enter_thumb_block(m, 0x08034C8A);
    auto& r = m.regs;
    // Offset 9 becomes 1 here, replacing the byte that block_08034BFA copied from 0x02012286.
    store8(m, r[4] + 9, r[5]);
    trace_step(m, 0x08034C8A, "finish mode initializer");
    r[4] = pop_word(m);
    r[5] = pop_word(m);
    r[0] = pop_word(m);
    exit_to(m, 0x08034C8C, "pop {r4, r5}; pop {r0}; bx r0", r[0]);
}

void block_08034C64(NativeMachine& m) {
    enter_thumb_block(m, 0x08034C64);
    m.regs[0] = kRecord + 0x32;
    m.regs[1] = 0;
    store8(m, m.regs[0], m.regs[1]);
    trace_step(m, 0x08034C64, "clear mode byte");
    exit_to(m, 0x08034C6C, "bx lr", m.regs[kLr]);
}

void block_08034BA8(NativeMachine& m) {
    enter_thumb_block(m, 0x08034BA8);
    auto& r = m.regs;
    // r6 and r7 must survive the call to 0x08024EC4, because block_08034BFA takes the record base
    // from r6 and pops all five of these words.
    push_words(m, {r[4], r[5], r[6], r[7], r[kLr]});
    r[4] = 0;
    store32(m, 0x0300447C, 0);
    store32(m, 0x03004890, r[4]);
    r[6] = kRecord;
    r[7] = 1;
    // Defaults by offset: 0x34, 0x39 to 0x3C and 0x3E get 1; 0x35 and 0x3F get 2; 0x36 and 0x41
    // get 3; 0x37 and 0x40 get 4.
    for (uint32_t offset : {0x39u, 0x3Au, 0x3Bu, 0x3Cu, 0x34u}) store8(m, r[6] + offset, r[7]);
    store8(m, r[6] + 0x35, 2);
    r[5] = 3;
    store8(m, r[6] + 0x36, r[5]);
    store8(m, r[6] + 0x37, 4);
    store8(m, r[6] + 0x3E, 1);
    store8(m, r[6] + 0x3F, 2);
    store8(m, r[6] + 0x40, 4);
    store8(m, r[6] + 0x41, r[5]);
    trace_step(m, 0x08034BA8, "initialize defaults prefix");
    exit_call(m, 0x08034BF6, 0x08024EC5);
}

void block_08024EC4(NativeMachine& m) {
    enter_thumb_block(m, 0x08024EC4);
    m.regs[2] = kRecord;
    // Writes 0, 1, 2 and 3 to offsets 0x43 through 0x46.
    for (uint32_t i = 0; i < 4; ++i) store8(m, kRecord + 0x43 + i, i);
    trace_step(m, 0x08024EC4, "initialize order bytes");
    exit_to(m, 0x08024EE0, "bx lr", m.regs[kLr]);
}

void block_08034BFA(NativeMachine& m) {
    enter_thumb_block(m, 0x08034BFA);
    auto& r = m.regs;
    const uint32_t base = r[6];
    store8(m, base + 0x30, 0);
    store8(m, base + 0x31, 0);
    store32(m, base + 0x28, 1000);
    for (uint32_t offset : {0x24u, 0x14u, 0x18u, 0x1Cu, 0x20u}) store32(m, base + offset, 0);
    for (uint32_t offset : {0x0Du, 0x2Fu, 0x2Cu, 0x2Du, 0x2Eu}) store8(m, base + offset, 0);
    store8(m, base + 0x04, 3);
    store8(m, base + 0x05, 1);
    store8(m, base + 0x06, 0);
    store8(m, base + 0x08, 1);
    // Only the low byte of the halfword at 0x02012286 survives, since it is stored as a byte.
    r[0] = load16(m, 0x02012286);
    store8(m, base + 0x09, r[0]);
    const uint32_t mode = load8(m, base + 1);
    // 0x03004317 is kRecord + 7, so offset 7 becomes 1 for modes 2 and 3 and 0 otherwise. With the
    // mode set to 3 by block_08034C74, it becomes 1.
    if (mode == 2 || mode == 3) {
        store8(m, base + 7, 1);
    } else {
        store8(m, 0x03004317, 0);
    }
    trace_step(m, 0x08034BFA, "finish defaults initialization");
    r[4] = pop_word(m);
    r[5] = pop_word(m);
    r[6] = pop_word(m);
    r[7] = pop_word(m);
    r[0] = pop_word(m);
    exit_to(m, 0x08034C5A, "pop {r4, r5, r6, r7}; pop {r0}; bx r0", r[0]);
}
