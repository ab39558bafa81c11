#pragma once
// The trace of the fixed boot run, written out from the blocks' documented lines and the order in
// which the run enters them, without using the recomp library.
#include <string>
#include <vector>

namespace expected {

// The 408 lines of the run (without the stop line).
std::vector<std::string> trace_lines();

// The 136 dispatched block addresses, in order, as "0x" + eight hex digits without the Thumb bit.
std::vector<std::string> dispatch_route();

inline const char* kStopLine = "Stopped at unresolved target 0x08014C31";

}  // namespace expected
