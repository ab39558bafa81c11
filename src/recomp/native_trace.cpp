/*
 * Builds a machine with tracing on and runs the entry block followed by a fixed number of
 * dispatches. It then prints the collected trace lines and the target at which the run stopped.
 */
#include "recomp/native_trace.h"

#include <string>

#include "recomp/block_support.h"
#include "recomp/dispatcher.h"
#include "recomp/generated_blocks.h"

std::unique_ptr<NativeMachine> make_trace_machine() {
    auto machine = std::make_unique<NativeMachine>();
    machine->trace_enabled = true;
    return machine;
}

void run_trace_steps(NativeMachine& machine) {
    block_080000C0(machine);
    // Each dispatch runs one block, so the count fixes how far the trace goes.
    for (int i = 0; i < kTraceDispatchCount; ++i) dispatch_generated_block(machine);
}

void run_native_trace(NativeMachine& machine, std::FILE* out) {
    run_trace_steps(machine);
    std::string text;
    for (const std::string& line : machine.trace_lines) {
        text += line;
        text += '\n';
    }
    // next_target is the target that the last block left and that no later dispatch ran.
    text += "Stopped at unresolved target 0x" + hex8(machine.next_target) + "\n";
    // The whole text is written in one call and then flushed.
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

void run_native_trace(std::FILE* out) {
    const std::unique_ptr<NativeMachine> machine = make_trace_machine();
    run_native_trace(*machine, out);
}
