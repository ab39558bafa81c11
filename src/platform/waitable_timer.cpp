/*
 * Implements WaitableTimer with a Linux timerfd. arm_ns sets a single expiry, leaving the interval
 * at zero, and wait blocks in read until that expiry has passed.
 */
#include "platform/waitable_timer.h"

#include <cerrno>
#include <sys/timerfd.h>
#include <unistd.h>

namespace kqp {

namespace {

class TimerFd final : public WaitableTimer {
public:
    explicit TimerFd(int fd) : fd_(fd) {}
    ~TimerFd() override { ::close(fd_); }

    bool arm_ns(int64_t ns) override {
        // A zero expiry would disarm a timerfd instead of arming it, so durations of 0 or less are
        // refused.
        if (ns <= 0) return false;
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
        spec.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
        return ::timerfd_settime(fd_, 0, &spec, nullptr) == 0;
    }

    void wait() override {
        uint64_t expirations = 0;
        // The read blocks until at least one expiry and consumes the count; a read interrupted by
        // a signal is retried.
        while (::read(fd_, &expirations, sizeof expirations) < 0 && errno == EINTR) {
        }
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<WaitableTimer> WaitableTimer::create() {
    // On CLOCK_MONOTONIC, changes to the wall clock do not move the expiry.
    const int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<TimerFd>(fd);
}

}  // namespace kqp
