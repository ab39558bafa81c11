#pragma once
#include <cstdio>
#include <memory>

#include "recomp/native_machine.h"

inline constexpr int kTraceDispatchCount = 136;

// A zero machine with its memory built and tracing on.
std::unique_ptr<NativeMachine> make_trace_machine();

// The entry block, then exactly kTraceDispatchCount dispatches.
void run_trace_steps(NativeMachine& machine);

// Runs the steps on the machine, then writes every trace line and
// "Stopped at unresolved target 0x%08X". A block or dispatch error propagates before anything is written.
void run_native_trace(NativeMachine& machine, std::FILE* out);

// Trace mode: the above on a fresh machine.
void run_native_trace(std::FILE* out);
