/*
 * Records trace lines only while tracing is enabled, and stores the next dispatch target.
 */
#include "recomp/native_machine.h"

#include <utility>

void NativeMachine::trace(std::string line) {
    if (trace_enabled) trace_lines.push_back(std::move(line));
}

void NativeMachine::set_next_target(uint32_t address) { next_target = address; }
