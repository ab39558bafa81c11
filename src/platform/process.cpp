/*
 * Wraps Linux clocks, sleeping, the executable path, environment checks and timer slack in plain
 * functions. The only shared state is a nesting count and the slack saved by the outermost
 * timer_period_begin, which the matching outermost timer_period_end puts back.
 */
#include "platform/process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/prctl.h>
#include <unistd.h>

namespace kqp {

namespace {
// Counts timer_period_begin calls not yet matched by an end; only the change from 0 to 1 and back
// touches the slack.
int g_period_depth = 0;
long g_saved_slack = 0;

uint64_t clock_ns(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}
}  // namespace

bool env_is_one(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

std::string executable_path() {
    char buf[1040];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    // readlink writes no terminating null, and a result that fills the whole buffer may be a
    // cut-off path, so both that and failure give "".
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return {};
    return std::string(buf, static_cast<size_t>(n));
}

uint64_t monotonic_ns() { return clock_ns(CLOCK_MONOTONIC); }

// CLOCK_BOOTTIME keeps counting while the system is suspended, unlike the clock behind
// monotonic_ns.
uint64_t tick_ms() { return clock_ns(CLOCK_BOOTTIME) / 1000000ull; }

void sleep_ms(uint32_t ms) {
    timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the unslept time back into req, so a sleep cut short by a signal resumes
    // for only what is left.
    while (::nanosleep(&req, &req) != 0 && errno == EINTR) {
    }
}

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Linux timers are already fine-grained; a 1 ns timer slack keeps sleeps tight.
void timer_period_begin() {
    if (g_period_depth++ == 0) {
        g_saved_slack = ::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
        ::prctl(PR_SET_TIMERSLACK, 1, 0, 0, 0);
    }
}

void timer_period_end() {
    if (g_period_depth == 0) return;
    // An end without a begin does nothing; a saved slack that is not positive is not written back,
    // leaving the 1 ns slack set.
    if (--g_period_depth == 0 && g_saved_slack > 0) ::prctl(PR_SET_TIMERSLACK, g_saved_slack, 0, 0, 0);
}

}  // namespace kqp
