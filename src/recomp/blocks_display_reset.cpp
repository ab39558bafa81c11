// Display globals reset: 0x08010968 calls 0x08010544, which clears the IWRAM display shadows
// through 0x08010444, 0x080104B0 and 0x080104D4.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

namespace {

// Halfword clears of r1 (0) with r0 at each address; r0 ends at the last one.
void clear_halfwords(NativeMachine& m, std::initializer_list<uint32_t> addresses) {
    for (uint32_t address : addresses) {
        m.regs[0] = address;
        store16(m, address, m.regs[1]);
    }
}

// This is the byte form of clear_halfwords. It writes the low byte of r1 at each address and
// leaves r0 at the last one. block_080104D4 sets r1 to 0 before calling it.
void clear_bytes(NativeMachine& m, std::initializer_list<uint32_t> addresses) {
    for (uint32_t address : addresses) {
        m.regs[0] = address;
        store8(m, address, m.regs[1]);
    }
}

}  // namespace

void block_08010968(NativeMachine& m) {
    enter_thumb_block(m, 0x08010968);
    // lr is saved because this block calls 0x08010544. block_0801096E pops it into r0 for the
    // return.
    push_words(m, {m.regs[kLr]});
    trace_step(m, 0x08010968, "push {lr}");
    exit_call(m, 0x0801096A, 0x08010545);
}

void block_0801096E(NativeMachine& m) {
    enter_thumb_block(m, 0x0801096E);
    m.regs[0] = pop_word(m);
    exit_to(m, 0x0801096E, "pop {r0}; bx r0", m.regs[0]);
}

void block_08010544(NativeMachine& m) {
    enter_thumb_block(m, 0x08010544);
    auto& r = m.regs;
    push_words(m, {r[kLr]});
    r[0] = 0x80;
    r[1] = 0x0300337C;
    store16(m, 0x0300337C, 0x0080);  // DISPCNT shadow: forced blank
    r[0] = 0x03001EE8;
    r[1] = 0;
    // 0x03001EE8 is the DISPSTAT shadow that block_08010574 later copies to 0x04000004.
    store16(m, 0x03001EE8, 0);
    r[0] = 0x03001D2C;
    store16(m, 0x03001D2C, 0);
    trace_step(m, 0x08010544, "reset display globals");
    // The three clears run in order: 0x08010444 here, then 0x080104B0 from block_0801055A, then
    // 0x080104D4 from block_0801055E. The last one rewrites the upper byte of the DISPCNT shadow,
    // so it must follow the forced-blank store above.
    exit_call(m, 0x08010556, 0x08010445);
}

void block_0801055A(NativeMachine& m) {
    enter_thumb_block(m, 0x0801055A);
    exit_call(m, 0x0801055A, 0x080104B1);
}

void block_0801055E(NativeMachine& m) {
    enter_thumb_block(m, 0x0801055E);
    exit_call(m, 0x0801055E, 0x080104D5);
}

void block_08010562(NativeMachine& m) {
    enter_thumb_block(m, 0x08010562);
    m.regs[0] = pop_word(m);
    exit_to(m, 0x08010562, "pop {r0}; bx r0", m.regs[0]);
}

// Scroll, mosaic and background control shadows.
void block_08010444(NativeMachine& m) {
    enter_thumb_block(m, 0x08010444);
    m.regs[1] = 0;
    // These thirteen halfwords are the sources block_08010574 copies to the BG offset, MOSAIC and
    // BG control registers, so each of those registers is next written as 0.
    clear_halfwords(m, {0x03001D48, 0x03000DBC, 0x03002F40, 0x030031F0, 0x03003350, 0x03000DA0, 0x03001E50,
                        0x03001E44, 0x03003374, 0x03002F78, 0x03001D3C, 0x03003364, 0x03002F2C});
    trace_step(m, 0x08010444, "zero display globals");
    exit_to(m, 0x0801047A, "bx lr", m.regs[kLr]);
}

// Blend shadows.
void block_080104B0(NativeMachine& m) {
    enter_thumb_block(m, 0x080104B0);
    m.regs[1] = 0;
    // These feed BLDCNT, the low BLDALPHA coefficient, BLDY and the high coefficient in
    // block_08010574. After this clear, all three blend registers sync as 0.
    clear_halfwords(m, {0x03003388, 0x03001E60, 0x03002F30, 0x03001E40});
    trace_step(m, 0x080104B0, "zero short display globals");
    exit_to(m, 0x080104C2, "bx lr", m.regs[kLr]);
}

// Window enables of the DISPCNT shadow, then the window shadows.
void block_080104D4(NativeMachine& m) {
    enter_thumb_block(m, 0x080104D4);
    auto& r = m.regs;
    r[2] = 0x0300337C;
    // Keeps bits 8 to 12 of the shadow halfword and clears bits 13 to 15. After block_08010544
    // stored 0x0080, the upper byte is already 0x00, so 0x00 & 0x1F leaves the shadow at 0x0080.
    r[0] = load8(m, 0x0300337D) & 0x1F;
    store8(m, 0x0300337D, r[0]);
    r[1] = 0;
    // These eight byte shadows and the two halfwords after them are exactly the sources
    // block_0801097E copies to 0x04000040 through 0x0400004B.
    clear_bytes(m, {0x03002F48, 0x03002F58, 0x030031D0, 0x03002F4C, 0x03002F74, 0x03002314, 0x03002F3C,
                    0x03001EEC});
    clear_halfwords(m, {0x03003354, 0x03003384});
    trace_step(m, 0x080104D4, "reset display flag globals");
    exit_to(m, 0x08010516, "bx lr", r[kLr]);
}
