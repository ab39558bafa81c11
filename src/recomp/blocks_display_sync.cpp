// Display register synchronisation at 0x08010974: shadows to the display registers (0x08010574),
// to a second set of globals (0x080106A4), then the window registers.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

namespace {

// Pairs a source address with a destination address. The helpers below copy one unit per pair, in
// list order.
struct Copy {
    uint32_t from;
    uint32_t to;
};

// Each value passes through r0, so after the call r0 holds the last unit copied. An empty list
// leaves r0 unchanged.
void copy_halfwords(NativeMachine& m, std::initializer_list<Copy> copies) {
    for (const Copy& c : copies) {
        m.regs[0] = load16(m, c.from);
        store16(m, c.to, m.regs[0]);
    }
}

void copy_bytes(NativeMachine& m, std::initializer_list<Copy> copies) {
    for (const Copy& c : copies) {
        m.regs[0] = load8(m, c.from);
        store8(m, c.to, m.regs[0]);
    }
}

// Copies count words from addresses 4 bytes apart. For example, from 0x03002300 with count 4 it
// reads 0x03002300, 0x03002304, 0x03002308 and 0x0300230C.
void copy_words(NativeMachine& m, uint32_t from, uint32_t to, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        m.regs[0] = load32(m, from + 4 * i);
        store32(m, to + 4 * i, m.regs[0]);
    }
}

}  // namespace

void block_08010974(NativeMachine& m) {
    enter_thumb_block(m, 0x08010974);
    // The lr saved here is popped by block_0801097E, once the calls through 0x08010574 and
    // 0x080106A4 have both returned.
    push_words(m, {m.regs[kLr]});
    trace_step(m, 0x08010974, "push {lr}");
    exit_call(m, 0x08010976, 0x08010575);
}

// This is the second call of the routine begun at block_08010974. block_0801097E carries on after
// it.
void block_0801097A(NativeMachine& m) {
    enter_thumb_block(m, 0x0801097A);
    exit_call(m, 0x0801097A, 0x080106A5);
}

void block_08010574(NativeMachine& m) {
    enter_thumb_block(m, 0x08010574);
    auto& r = m.regs;
    // The sources are the DISPCNT and DISPSTAT shadows set in block_08010544, plus the halfwords
    // cleared by block_08010444 and block_080104B0.
    copy_halfwords(m, {
                          {0x0300337C, 0x04000000},  // DISPCNT
                          {0x03001EE8, 0x04000004},  // DISPSTAT
                          {0x03001D48, 0x04000010},  // BG0HOFS
                          {0x03000DBC, 0x04000012},  // BG0VOFS
                          {0x03002F40, 0x04000014},  // BG1HOFS
                          {0x030031F0, 0x04000016},  // BG1VOFS
                          {0x03003350, 0x04000018},  // BG2HOFS
                          {0x03000DA0, 0x0400001A},  // BG2VOFS
                          {0x03001E50, 0x0400001C},  // BG3HOFS
                          {0x03001E44, 0x0400001E},  // BG3VOFS
                          {0x03003374, 0x0400004C},  // MOSAIC
                          {0x03002F78, 0x04000008},  // BG0CNT
                          {0x03001D3C, 0x0400000A},  // BG1CNT
                          {0x03003364, 0x0400000C},  // BG2CNT
                          {0x03002F2C, 0x0400000E},  // BG3CNT
                          {0x03003388, 0x04000050},  // BLDCNT
                          {0x03002F30, 0x04000054},  // BLDY
                      });
    // BLDALPHA from its two coefficient shadows.
    r[1] = load16(m, 0x03001E40) << 8;
    // The 0x03001E40 value goes into the high byte and the 0x03001E60 value into the low byte. For
    // example, 0x0010 and 0x0008 give 0x1000 + 0x0008 = 0x1008.
    r[0] = load16(m, 0x03001E60) + r[1];
    store16(m, 0x04000052, r[0]);
    // BG2 and BG3 affine parameters.
    r[1] = 0x03002300;
    r[2] = 0x04000020;
    // Four words cover the 16 bytes from 0x04000020 to 0x0400002F, which are BG2's parameter and
    // reference-point registers. The second call does the same for BG3 starting at 0x04000030.
    copy_words(m, r[1], r[2], 4);
    r[2] = 0x04000030;
    r[1] = 0x030032D0;
    copy_words(m, r[1], r[2], 4);
    trace_step(m, 0x08010574, "sync display registers");
    exit_to(m, 0x08010642, "bx lr", r[kLr]);
}

void block_080106A4(NativeMachine& m) {
    enter_thumb_block(m, 0x080106A4);
    // Copies the current shadows into a second set of IWRAM globals. Nothing in this block writes
    // a hardware register.
    copy_halfwords(m, {
                          {0x0300337C, 0x03003234}, {0x03001EE8, 0x03001D28}, {0x03001D48, 0x030022F0},
                          {0x03000DBC, 0x03002318}, {0x03002F40, 0x03002F34}, {0x030031F0, 0x0300336C},
                          {0x03003350, 0x03003340}, {0x03000DA0, 0x03000DB8}, {0x03001E50, 0x030031E8},
                          {0x03001E44, 0x03002F28}, {0x03003374, 0x030031EC}, {0x03003354, 0x030032F0},
                          {0x03003384, 0x03001E4C},
                      });
    // Byte shadows are moved with byte loads and stores, matching the window bytes that
    // block_080104D4 clears one byte at a time.
    copy_bytes(m, {
                      {0x03002F48, 0x03001D34}, {0x030031D0, 0x03002F7C}, {0x03002F58, 0x030031BC},
                      {0x03002F4C, 0x03003230}, {0x03002F74, 0x0300335C}, {0x03002F3C, 0x030031C0},
                      {0x03002314, 0x03001ED4}, {0x03001EEC, 0x03003344},
                  });
    copy_halfwords(m, {
                          {0x03002F78, 0x030031C8}, {0x03001D3C, 0x03002F64}, {0x03003364, 0x03003348},
                          {0x03002F2C, 0x0300338C}, {0x03003388, 0x03001E54}, {0x03001E60, 0x03003368},
                          {0x03002F30, 0x03001D40}, {0x03001E40, 0x03001D10}, {0x03002F50, 0x03000DB0},
                          {0x03001D1C, 0x03001D20}, {0x03003380, 0x030032E4}, {0x030032E8, 0x03000DC4},
                          {0x03001D24, 0x03003238}, {0x03001E6C, 0x03001E58}, {0x03001E48, 0x030031B0},
                          {0x03001EE4, 0x03000DAC}, {0x0300334C, 0x03001D4C}, {0x03002F6C, 0x03002F54},
                          {0x03001E64, 0x03003370}, {0x03001D14, 0x03002F5C}, {0x030022F4, 0x03003228},
                          {0x030022FC, 0x03001E5C}, {0x03000DB4, 0x03002F70},
                      });
    trace_step(m, 0x080106A4, "sync display shadow globals");
    exit_to(m, 0x08010804, "bx lr", m.regs[kLr]);
}

// Window registers, then the routine's return.
void block_0801097E(NativeMachine& m) {
    enter_thumb_block(m, 0x0801097E);
    // The four window bounds registers from 0x04000040 to 0x04000047 are written one byte each,
    // not in address order. The halfwords at 0x04000048 and 0x0400004A follow.
    copy_bytes(m, {
                      {0x03002F58, 0x04000040},
                      {0x03002F48, 0x04000041},
                      {0x03002F4C, 0x04000044},
                      {0x030031D0, 0x04000045},
                      {0x03002314, 0x04000042},
                      {0x03002F74, 0x04000043},
                      {0x03001EEC, 0x04000046},
                      {0x03002F3C, 0x04000047},
                  });
    copy_halfwords(m, {{0x03003354, 0x04000048}, {0x03003384, 0x0400004A}});
    trace_step(m, 0x0801097E, "sync input tail registers");
    // Pops the lr pushed by block_08010974, which ends the routine started there.
    m.regs[0] = pop_word(m);
    exit_to(m, 0x080109CE, "pop {r0}; bx r0", m.regs[0]);
}
