// The game's main initialisation routine at 0x080386E4, between the calls it makes.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

void block_080386E4(NativeMachine& m) {
    enter_thumb_block(m, 0x080386E4);
    auto& r = m.regs;
    push_words(m, {r[4], r[kLr]});
    // The 16 bytes of locals are used as follows: sp holds the fifth argument set in
    // block_08038734, sp + 4 the pressed-keys halfword, sp + 8 a zero word used as a DMA source,
    // and sp + 12 a zero halfword.
    r[kSp] -= 16;
    r[2] = 0;
    store32(m, r[kSp] + 8, 0);
    // DMA3 fill request of 0x1FE0 zero words over IWRAM (no DMA runs).
    r[1] = 0x040000D4;
    r[0] = r[kSp] + 8;
    store32(m, 0x040000D4, r[0]);
    store32(m, 0x040000D8, 0x03000000);
    // A count of 0x1FE0 words is 0x7F80 bytes, reaching from 0x03000000 to 0x03007F7F. The control
    // register is read back right after the write.
    store32(m, 0x040000DC, 0x85001FE0);
    (void)load32(m, 0x040000DC);
    // Second DMA3 set-up from the zero halfword.
    r[0] = r[kSp] + 12;
    store16(m, r[kSp] + 12, r[2]);
    store32(m, 0x040000D4, r[kSp] + 12);
    store32(m, 0x040000D8, 0x02000000);
    store32(m, 0x040000DC, 0x04000204);
    (void)load32(m, 0x040000DC);
    // WAITCNT.
    r[2] = 0x45B4;
    r[0] = 0x45B4;
    r[1] = 0x04000204;
    store16(m, 0x04000204, 0x45B4);
    // Keys pressed at boot.
    r[2] = r[kSp] + 4;
    r[0] = 0x04000130;
    r[1] = load16(m, 0x04000130);
    r[3] = 0x3FF;
    // KEYINPUT reads 0 for a pressed key, so inverting and masking to ten bits gives 1 per pressed
    // key. For example, a raw 0x03FC gives 0x0003.
    r[0] = ~r[1] & 0x3FF;
    store16(m, r[kSp] + 4, r[0]);
    trace_step(m, 0x080386E4, "setup DMA, IO, and keyinput locals");
    exit_call(m, 0x08038726, 0x0807AE15);
}

void block_0803872A(NativeMachine& m) {
    enter_thumb_block(m, 0x0803872A);
    m.regs[0] = 0x02008000;  // arena start
    m.regs[1] = 0x8000;      // arena size
    trace_step(m, 0x0803872A, "ldr r0; movs/lsls r1, #0x8000");
    exit_call(m, 0x08038730, 0x08012CF1);
}

void block_08038734(NativeMachine& m) {
    enter_thumb_block(m, 0x08038734);
    auto& r = m.regs;
    r[1] = 0xFFFFFFFF;
    trace_step(m, 0x08038734, "compare allocator result against -1");
    // r0 holds the result of the call to 0x08012CF0. 0xFFFFFFFF goes to a call of 0x080385C8
    // instead of preparing the call to 0x0801A768.
    if (r[0] == 0xFFFFFFFF) {
        exit_call(m, 0x0803873C, 0x080385C9);
        return;
    }
    r[0] = 0x08015CA9;
    r[1] = 0x08015B79;
    r[2] = 0x0202D000;
    r[3] = 0x03003314;
    store32(m, r[kSp], r[3]);  // fifth argument
    // r3 = 2 is the fourth argument, which block_0801A768 keeps as a byte at 0x02012A60.
    r[3] = 2;
    trace_step(m, 0x08038740, "prepare init call arguments");
    exit_call(m, 0x0803874C, 0x0801A769);
}

void block_08038750(NativeMachine& m) {
    enter_thumb_block(m, 0x08038750);
    exit_call(m, 0x08038750, 0x08015FB5);
}

void block_08038754(NativeMachine& m) {
    enter_thumb_block(m, 0x08038754);
    exit_call(m, 0x08038754, 0x0803F87D);
}

void block_08038758(NativeMachine& m) {
    enter_thumb_block(m, 0x08038758);
    m.regs[0] = 0x0A6B99CD;
    trace_step(m, 0x08038758, "ldr r0, seed literal");
    exit_call(m, 0x0803875A, 0x08010A79);
}

void block_0803875E(NativeMachine& m) {
    enter_thumb_block(m, 0x0803875E);
    exit_call(m, 0x0803875E, 0x08010969);
}

void block_08038762(NativeMachine& m) {
    enter_thumb_block(m, 0x08038762);
    exit_call(m, 0x08038762, 0x08010975);
}

void block_08038766(NativeMachine& m) {
    enter_thumb_block(m, 0x08038766);
    m.regs[0] = 0;
    // Slot 0 makes block_0807AE50 store this address at 0x03006630 + 4 * 0.
    m.regs[1] = 0x08038291;  // the callback
    trace_step(m, 0x08038766, "prepare callback register");
    exit_call(m, 0x0803876A, 0x0807AE51);
}

void block_0803876E(NativeMachine& m) {
    enter_thumb_block(m, 0x0803876E);
    auto& r = m.regs;
    // Byte 0x85 of four 104-byte records from 0x0201AB34.
    r[2] = 0x0201AB34;
    r[0] = 0x0201ABB9;
    r[1] = 0;
    store8(m, 0x0201ABB9, 0);
    // 208 + 29 = 104 + 0x85, so this reaches byte 0x85 of the second record. The next two stores
    // reach the third and fourth records, giving values 0, 3, 8 and 6 across the four records.
    r[0] = r[2] + 208;
    r[1] = 3;
    store8(m, r[0] + 29, 3);
    r[0] = r[2] + 312;
    r[1] = 8;
    store8(m, r[0] + 29, 8);
    r[0] = r[2] + 416;
    r[1] = 6;
    store8(m, r[0] + 29, 6);
    trace_step(m, 0x0803876E, "write boot state bytes");
    // Boot key test on the pressed-keys halfword.
    r[2] = 0;
    r[0] = r[kSp] + 4;
    r[1] = load16(m, r[0]);
    // Mask 0xF tests the four lowest key bits. If all four are pressed, r2 stays 0. Otherwise the
    // whole halfword must equal exactly 0x0182 for r2 to become 1.
    r[0] = r[1] & 0xF;
    if (r[0] != 0xF) {
        r[0] = r[kSp] + 4;
        r[1] = load16(m, r[0]);
        r[0] = 0x0182;
        if (r[1] == 0x0182) r[2] = 1;
    }
    // When r2 = 0, control goes to block_080387FC, which calls 0x080386B4. When r2 = 1, 0x08038848
    // is called instead.
    if (r[2] == 0) {
        exit_to(m, 0x080387B6, "beq 0x080387FD", 0x080387FD);
    } else {
        exit_call(m, 0x080387B8, 0x08038849);
    }
}

void block_080387FC(NativeMachine& m) {
    enter_thumb_block(m, 0x080387FC);
    exit_call(m, 0x080387FC, 0x080386B5);
}
