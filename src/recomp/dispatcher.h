#pragma once
#include "recomp/native_machine.h"

// Runs the generated Thumb block that next_target names (its address with the Thumb bit).
// Throws std::runtime_error("no generated block for stop target") for any other value.
void dispatch_generated_block(NativeMachine& machine);
