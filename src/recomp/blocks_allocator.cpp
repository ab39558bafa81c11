// Allocator set-up at 0x08012CF0, with its arena initialisation (0x08012CC4) performed in line.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

void block_08012CF0(NativeMachine& m) {
    enter_thumb_block(m, 0x08012CF0);
    auto& r = m.regs;
    push_words(m, {r[4], r[kLr]});
    r[4] = 0x03000050;  // allocator root
    r[kLr] = 0x08012CF9;
    trace_step(m, 0x08012CF4, "bl 0x08012CC5");

    // Arena header at the start raised to a multiple of 16: 0, size - 16, 0, size.
    r[2] = r[0];
    r[3] = r[1];
    if (r[1] > 31) {
        r[0] = (r[2] + 15) & ~15u;
        r[1] = r[0] - r[2];
        r[3] = r[3] + r[2] - r[0];
        r[2] = 0;
        store32(m, r[0], 0);
        r[1] = r[3] - 16;
        store32(m, r[0] + 4, r[1]);
        store32(m, r[0] + 8, 0);
        store32(m, r[0] + 12, r[3]);
    } else {
        r[0] = 0xFFFFFFFF;
    }
    trace_step(m, 0x08012CC4, "initialize allocator arena");

    r[1] = r[0];
    store32(m, r[4], r[0]);
    r[0] = r[1] == 0xFFFFFFFF ? 0xFFFFFFFF : 0;
    trace_step(m, 0x08012CF0, "store allocator root and return status");
    r[4] = pop_word(m);
    r[1] = pop_word(m);
    exit_to(m, 0x08012D12, "bx r1", r[1]);
}
