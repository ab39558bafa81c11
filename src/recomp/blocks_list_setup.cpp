// List set-up routine at 0x0807ACE8 and its worker at 0x0807AFF4.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

void block_0807ACE8(NativeMachine& m) {
    enter_thumb_block(m, 0x0807ACE8);
    auto& r = m.regs;
    push_words(m, {r[kLr]});
    trace_step(m, 0x0807ACE8, "push {lr}");
    // The header is 0x03006560 and the entries start at 0x03006570, with a count of 16. At 12
    // bytes each the entries span 0x03006570 to 0x0300662F, ending just below the callback table
    // at 0x03006630.
    r[0] = 0x03006560;
    trace_step(m, 0x0807ACEA, "ldr r0, [pc] ; [0807ACF8] = 0x03006560");
    r[1] = 0x03006570;
    trace_step(m, 0x0807ACEC, "ldr r1, [pc] ; [0807ACFC] = 0x03006570");
    r[2] = 0x10;
    trace_step(m, 0x0807ACEE, "movs r2, #0x00000010");
    exit_call(m, 0x0807ACF0, 0x0807AFF5);
}

void block_0807ACF4(NativeMachine& m) {
    enter_thumb_block(m, 0x0807ACF4);
    m.regs[kPc] = pop_word(m);
    exit_to(m, 0x0807ACF4, "pop {pc}", m.regs[kPc]);
}

// r0 = header, r1 = first entry (12 bytes each), r2 = entry count.
void block_0807AFF4(NativeMachine& m) {
    enter_thumb_block(m, 0x0807AFF4);
    auto& r = m.regs;
    r[3] = r[2];
    r[2] = 0;
    // Header layout as written: bytes 0 and 2 are zero, byte 1 is the count, word 4 is zero, and
    // words 8 and 12 both hold the first entry address.
    store8(m, r[0], 0);
    store32(m, r[0] + 4, 0);
    store8(m, r[0] + 1, r[3]);
    store8(m, r[0] + 2, 0);
    store32(m, r[0] + 12, r[1]);
    store32(m, r[0] + 8, r[1]);
    trace_step(m, 0x0807AFF4, "initialize list header");
    // A count that is 0 or negative as a signed value skips the loop. Otherwise only the first
    // word of each 12-byte entry is zeroed, and r1 ends one entry past the last.
    if (static_cast<int32_t>(r[3]) > 0) {
        r[0] = 0;
        for (r[2] = r[3]; r[2] != 0; --r[2]) {
            store32(m, r[1], 0);
            r[1] += 12;
        }
    }
    exit_to(m, 0x0807B016, "bx lr", r[kLr]);
}
