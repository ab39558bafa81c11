// The game's math routines: cosine (0x0807AF30), sine table lookup (0x0807AED4) and signed
// divide (0x0807B488), the last two done in host arithmetic.
#include <array>

#include "recomp/block_support.h"
#include "recomp/generated_blocks.h"

namespace {

// 16384 * sin(d degrees), truncated, for d = 0 to 90.
constexpr std::array<uint16_t, 91> kQuarterSine = {
    0, 285, 571, 857, 1142, 1427, 1712, 1996, 2280, 2563,
    2845, 3126, 3406, 3685, 3963, 4240, 4516, 4790, 5062, 5334,
    5603, 5871, 6137, 6401, 6663, 6924, 7182, 7438, 7691, 7943,
    8192, 8438, 8682, 8923, 9161, 9397, 9630, 9860, 10086, 10310,
    10531, 10748, 10963, 11173, 11381, 11585, 11785, 11982, 12175, 12365,
    12550, 12732, 12910, 13084, 13254, 13420, 13582, 13740, 13894, 14043,
    14188, 14329, 14466, 14598, 14725, 14848, 14967, 15081, 15190, 15295,
    15395, 15491, 15582, 15668, 15749, 15825, 15897, 15964, 16025, 16082,
    16135, 16182, 16224, 16261, 16294, 16321, 16344, 16361, 16374, 16381,
    16384,
};

// Reduces the angle to 0..359, folds it to a half-turn h, mirrors h into 0..90, and negates the
// result from 180 upward. For example, 250 gives h = 70 and -15395. For -30, the angle becomes
// 330, h = 150, the index is 30, and the result is -8192.
uint32_t sine_of_degrees(uint32_t angle) {
    int64_t a = static_cast<int32_t>(angle) % 360;
    if (a < 0) a += 360;
    const int64_t h = a >= 180 ? a - 180 : a;
    const int64_t i = h <= 90 ? h : 180 - h;
    const int32_t v = kQuarterSine[static_cast<size_t>(i)];
    // The negative case is returned sign-extended from 16 bits, so -8192 comes back as 0xFFFFE000.
    return sext16(static_cast<uint32_t>(a < 180 ? v : -v));
}

uint32_t signed_quotient(uint32_t dividend, uint32_t divisor) {
    // A zero divisor returns 0. The quotient truncates toward zero, so -7 / 2 gives -3. The 64-bit
    // intermediate makes 0x80000000 / -1 equal 2^31, which becomes 0x80000000 when cast.
    if (divisor == 0) return 0;
    const int64_t q = static_cast<int64_t>(static_cast<int32_t>(dividend)) / static_cast<int32_t>(divisor);
    return static_cast<uint32_t>(q);
}

}  // namespace

void block_0807AED4(NativeMachine& m) {
    enter_thumb_block(m, 0x0807AED4);
    m.regs[0] = sine_of_degrees(m.regs[0]);
    trace_step(m, 0x0807AED4, "trig table lookup");
    exit_to(m, 0x0807AF2C, "bx lr", m.regs[kLr]);
}

void block_0807AF30(NativeMachine& m) {
    enter_thumb_block(m, 0x0807AF30);
    push_words(m, {m.regs[kLr]});
    // Cosine is the sine of the angle plus 90. An input of 0 becomes 90, and the lookup gives
    // 16384.
    m.regs[0] += 90;
    trace_step(m, 0x0807AF30, "add angle and call trig helper");
    exit_call(m, 0x0807AF34, 0x0807AED5);
}

void block_0807AF38(NativeMachine& m) {
    enter_thumb_block(m, 0x0807AF38);
    // Runs when the lookup returns. It sign-extends r0 from 16 bits again before popping the lr
    // saved in block_0807AF30.
    m.regs[0] = sext16(m.regs[0]);
    trace_step(m, 0x0807AF38, "sign-extend math result");
    m.regs[kPc] = pop_word(m);
    exit_to(m, 0x0807AF3C, "pop {pc}", m.regs[kPc]);
}

void block_0807B488(NativeMachine& m) {
    enter_thumb_block(m, 0x0807B488);
    m.regs[0] = signed_quotient(m.regs[0], m.regs[1]);
    trace_step(m, 0x0807B488, "signed divide helper");
    exit_to(m, 0x0807B50E, "mov pc, lr", m.regs[kLr]);
}
