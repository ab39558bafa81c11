#pragma once
#include <cstdint>
#include <memory>

namespace kqp {

// One-shot relative timer that the thread can block on.
class WaitableTimer {
public:
    virtual ~WaitableTimer() = default;
    // Arms the timer to expire `ns` nanoseconds from now; false when arming failed.
    virtual bool arm_ns(int64_t ns) = 0;
    // Blocks until the armed timer expires.
    virtual void wait() = 0;

    // A monotonic high-resolution timer, or null when none can be created.
    static std::unique_ptr<WaitableTimer> create();
};

}  // namespace kqp
