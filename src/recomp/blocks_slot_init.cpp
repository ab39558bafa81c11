// Slot initialisation loop at 0x0803F87C, the slot routine at 0x0803F898 and the state-table
// query routine at 0x0801AD38 (its query at 0x0801B0F1 replaced by a fixed result of 1).
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

namespace {

constexpr uint32_t kSlotTable = 0x0202D000;  // 12 records of 32 bytes; byte 0x15 is the disabled mark

// Marks slot r4 disabled and returns from the slot routine through r1.
void disable_slot_and_return(NativeMachine& m, uint32_t line_address) {
    auto& r = m.regs;
    store8(m, kSlotTable + 0x15 + 32 * r[4], 0xFF);
    r[0] = 0;
    trace_step(m, line_address, "mark slot disabled");
    r[4] = pop_word(m);
    r[5] = pop_word(m);
    r[6] = pop_word(m);
    r[1] = pop_word(m);
    exit_to(m, 0x0803F920, "bx r1", r[1]);
}

}  // namespace

void block_0803F87C(NativeMachine& m) {
    enter_thumb_block(m, 0x0803F87C);
    auto& r = m.regs;
    push_words(m, {r[4], r[kLr]});
    r[4] = 0;
    r[0] = 0;
    trace_step(m, 0x0803F87C, "push {r4, lr}; start slot init loop");
    exit_call(m, 0x0803F882, 0x0803F899);
}

void block_0803F886(NativeMachine& m) {
    enter_thumb_block(m, 0x0803F886);
    auto& r = m.regs;
    r[4] = (r[4] + 1) & 0xFF;
    r[0] = r[4];
    trace_step(m, 0x0803F886, "advance slot init loop");
    if (r[4] <= 11) {
        exit_call(m, 0x0803F882, 0x0803F899);
    } else {
        m.set_next_target(0x0803F891);  // falls through; pc and trace stay
    }
}

void block_0803F890(NativeMachine& m) {
    enter_thumb_block(m, 0x0803F890);
    auto& r = m.regs;
    r[4] = pop_word(m);
    r[0] = pop_word(m);
    exit_to(m, 0x0803F890, "pop {r4}; pop {r0}; bx r0", r[0]);
}

void block_0803F898(NativeMachine& m) {
    enter_thumb_block(m, 0x0803F898);
    auto& r = m.regs;
    push_words(m, {r[4], r[5], r[6], r[kLr]});
    r[4] = r[0] & 0xFF;
    r[6] = kSlotTable;
    if (r[4] > 3) {
        disable_slot_and_return(m, 0x0803F8B4);
        return;
    }
    r[5] = r[4] + 5;
    r[0] = r[4] + 5;
    trace_step(m, 0x0803F898, "prepare slot state query");
    exit_call(m, 0x0803F8AC, 0x0801AD39);
}

void block_0803F8B0(NativeMachine& m) {
    enter_thumb_block(m, 0x0803F8B0);
    if (m.regs[0] != 0) {
        disable_slot_and_return(m, 0x0803F8B0);
    } else {
        m.set_next_target(0x0803F8CD);  // falls through; pc and trace stay
    }
}

void block_0801AD38(NativeMachine& m) {
    enter_thumb_block(m, 0x0801AD38);
    auto& r = m.regs;
    r[kSp] -= 16;
    trace_step(m, 0x0801AD38, "query state table via 0x0801B0F1");
    r[0] = 1;
    r[kSp] += 16;
    r[1] = r[kLr];
    exit_to(m, 0x0801AD90, "bx r1", r[kLr]);
}
