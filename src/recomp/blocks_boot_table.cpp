// Second boot initialiser at 0x08034C98: system pointer snapshot, state-byte reset (0x08018AAC)
// and the boot table copy (0x0801F114).
#include "recomp/block_support.h"
#include "recomp/boot_copy_tables.h"
#include "recomp/generated_blocks.h"

void block_08034C98(NativeMachine& m) {
    enter_thumb_block(m, 0x08034C98);
    auto& r = m.regs;
    // lr is saved because this block makes calls. block_08034CB0 pops that word into r0 and
    // returns through it.
    push_words(m, {r[kLr]});
    r[2] = 0x030035F0;
    r[1] = 0x02015340;
    // Both 0x030035F0 and 0x030041D8 receive 0x02015340. Afterwards r2 keeps the first address and
    // r1 keeps the value.
    store32(m, 0x030035F0, 0x02015340);
    store32(m, 0x030041D8, r[1]);
    // r0 = 0 is the argument that block_08018AAC writes to 0x03003580.
    r[0] = 0;
    trace_step(m, 0x08034C98, "snapshot system pointers");
    exit_call(m, 0x08034CA8, 0x08018AAD);
}

void block_08034CAC(NativeMachine& m) {
    enter_thumb_block(m, 0x08034CAC);
    exit_call(m, 0x08034CAC, 0x0801F115);
}

void block_08034CB0(NativeMachine& m) {
    enter_thumb_block(m, 0x08034CB0);
    m.regs[0] = pop_word(m);
    trace_step(m, 0x08034CB0, "pop {r0}");
    exit_to(m, 0x08034CB2, "bx r0", m.regs[0]);
}

void block_08018AAC(NativeMachine& m) {
    enter_thumb_block(m, 0x08018AAC);
    auto& r = m.regs;
    r[1] = 0xFF;
    r[2] = 0x03004280;
    // 0x03004280 always gets 0xFF. 0x03003580 gets whatever the caller left in r0, which
    // block_08034C98 sets to 0.
    store8(m, 0x03004280, 0xFF);
    r[1] = 0x03003580;
    store8(m, 0x03003580, r[0]);
    trace_step(m, 0x08018AAC, "reset state bytes");
    exit_to(m, 0x08018AB6, "bx lr", r[kLr]);
}

void block_0801F114(NativeMachine& m) {
    enter_thumb_block(m, 0x0801F114);
    auto& r = m.regs;
    push_words(m, {r[4], r[5], r[kLr]});
    r[2] = 0;
    r[3] = 0x0201AD3C;
    // Every byte of kBootTableBytes goes to 0x0201AD3C upward, so the table's size sets how far
    // the writes reach.
    for (uint32_t i = 0; i < kBootTableBytes.size(); ++i) store8(m, 0x0201AD3C + i, kBootTableBytes[i]);
    trace_step(m, 0x0801F114, "copy boot table bytes");
    // Pops in push order: r4, then r5, then the saved lr into r0 as the return target.
    r[4] = pop_word(m);
    r[5] = pop_word(m);
    r[0] = pop_word(m);
    exit_to(m, 0x0801F12E, "pop {r4, r5}; pop {r0}; bx r0", r[0]);
}
