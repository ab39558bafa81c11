#pragma once
#include <cstdint>
#include <string>

// Process and time services of the operating system.
namespace kqp {

// Full path of the running executable; "" when it cannot be read or is 1,040 characters or more.
std::string executable_path();
// Monotonic clock in nanoseconds.
uint64_t monotonic_ns();
// Millisecond tick count (only differences are meaningful).
uint64_t tick_ms();
void sleep_ms(uint32_t ms);
// Pause hint for spin loops.
void cpu_relax();
// True when the environment variable is present and exactly "1".
bool env_is_one(const char* name);
// Fine timer resolution for sleeps; nestable, each begin matched by one end.
void timer_period_begin();
void timer_period_end();

}  // namespace kqp
