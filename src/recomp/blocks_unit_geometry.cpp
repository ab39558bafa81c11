// Unit geometry routine at 0x08014BF8: cosine of the entry's angle, scaled and divided, then the sine.
#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

namespace {

// Unit entries are 16 bytes long, so entry n starts at kUnitEntries + 16 * n.
constexpr uint32_t kUnitEntries = 0x02011D24;

}  // namespace

// Saves r8 and r9 through r5 and r6, because Thumb push takes only low registers. It then reserves
// 4 stack bytes and keeps the entry index in r9.
void block_08014BF8(NativeMachine& m) {
    enter_thumb_block(m, 0x08014BF8);
    auto& r = m.regs;
    push_words(m, {r[4], r[5], r[6], r[kLr]});
    r[5] = r[8];
    r[6] = r[9];
    push_words(m, {r[5], r[6]});
    r[kSp] -= 4;
    r[9] = r[0];
    r[1] = r[0];
    // For example, entry 2 is at 0x02011D24 + 32 = 0x02011D44, and its angle halfword is at
    // 0x02011D48.
    r[4] = kUnitEntries + 16 * r[0];
    r[2] = 4;
    r[0] = sext16(load16(m, r[4] + 4));  // angle in degrees
    trace_step(m, 0x08014BF8, "prepare unit geometry math");
    exit_call(m, 0x08014C10, 0x0807AF31);
}

void block_08014C14(NativeMachine& m) {
    enter_thumb_block(m, 0x08014C14);
    auto& r = m.regs;
    // The returned value is sign-extended from 16 bits and then shifted left by 2. For example,
    // 0x0000FFFF becomes 0xFFFFFFFC.
    r[0] = sext16(r[0]) << 2;
    r[2] = 0;
    r[1] = sext16(load16(m, r[4]));  // divisor
    trace_step(m, 0x08014C14, "scale first trig component");
    exit_call(m, 0x08014C1C, 0x0807B489);
}

void block_08014C20(NativeMachine& m) {
    enter_thumb_block(m, 0x08014C20);
    auto& r = m.regs;
    r[0] = sext16(r[0]);
    // r8 holds the first quotient across the next call. The caller's r8 was saved on entry.
    r[8] = r[0];
    r[1] = 4;
    r[0] = sext16(load16(m, r[4] + 4));
    trace_step(m, 0x08014C20, "preserve first component and prepare second trig");
    exit_call(m, 0x08014C2C, 0x0807AED5);
}
