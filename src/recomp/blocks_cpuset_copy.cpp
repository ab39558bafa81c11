// CpuSet initialiser at 0x0801B820 and the service stub at 0x080796C4, whose BIOS call
// (svc 0x0B) is performed here from the embedded table.
#include <stdexcept>

#include "recomp/block_support.h"
#include "recomp/boot_copy_tables.h"
#include "recomp/generated_blocks.h"

namespace {

constexpr uint32_t kSource = 0x083F752C;
constexpr uint32_t kDestination = 0x0300666C;
constexpr uint32_t kControl = 0x06000212;  // copy 530 32-bit units

}  // namespace

void block_0801B820(NativeMachine& m) {
    enter_thumb_block(m, 0x0801B820);
    auto& r = m.regs;
    push_words(m, {r[kLr]});
    r[0] = kSource;
    r[1] = kDestination;
    r[2] = kControl;
    r[3] = kSource;
    trace_step(m, 0x0801B820, "prepare CpuSet copy");
    exit_call(m, 0x0801B83C, 0x080796C5);
}

void block_0801B840(NativeMachine& m) {
    enter_thumb_block(m, 0x0801B840);
    m.regs[0] = pop_word(m);
    trace_step(m, 0x0801B840, "pop {r0}");
    exit_to(m, 0x0801B842, "bx r0", m.regs[0]);
}

void block_080796C4(NativeMachine& m) {
    enter_thumb_block(m, 0x080796C4);
    auto& r = m.regs;
    if (r[0] != kSource || r[1] != kDestination || r[2] != kControl) {
        throw std::runtime_error("unsupported CpuSet boot arguments");
    }
    for (uint32_t i = 0; i < kCpuSetBootWords.size(); ++i) store32(m, kDestination + 4 * i, kCpuSetBootWords[i]);
    trace_step(m, 0x080796C4, "svc #0x0B CpuSet boot copy");
    exit_to(m, 0x080796C6, "bx lr", r[kLr]);
}
