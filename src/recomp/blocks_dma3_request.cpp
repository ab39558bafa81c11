// DMA3 request routine at 0x0807B2DC: r0 = source, r1 = destination, r2 = unit count.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

void block_0807B2DC(NativeMachine& m) {
    enter_thumb_block(m, 0x0807B2DC);
    auto& r = m.regs;
    r[2] &= 0xFFFF;
    r[3] = 0x040000D4;
    store16(m, 0x040000D4, r[0]);
    r[3] = 0x040000D6;
    r[0] = static_cast<uint32_t>(static_cast<int32_t>(r[0]) >> 16);
    store16(m, 0x040000D6, r[0]);
    r[0] = 0x040000D8;
    store16(m, 0x040000D8, r[1]);
    r[0] = 0x040000DA;
    r[1] = static_cast<uint32_t>(static_cast<int32_t>(r[1]) >> 16);
    store16(m, 0x040000DA, r[1]);
    r[0] = 0x040000DC;
    store16(m, 0x040000DC, r[2]);
    r[2] = 0x8000;
    r[0] = 0x8000;
    r[1] = 0x040000DE;
    store16(m, 0x040000DE, 0x8000);  // enable, 16-bit units, immediate start
    trace_step(m, 0x0807B2DC, "write DMA halfword registers");
    exit_to(m, 0x0807B302, "bx lr", r[kLr]);
}
