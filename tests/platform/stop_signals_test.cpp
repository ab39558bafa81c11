// The stop signal catcher: the signal it records, and for how long a stop counts as requested.
#include "platform/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

TEST(StopSignals, AStopIsRequestedOnlyWhileTheCatcherThatSawItLives) {
    std::optional<kqp::StopSignals> catcher(std::in_place);
    EXPECT_FALSE(kqp::stop_requested());
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(kqp::caught_stop_signal(), SIGTERM);
    EXPECT_TRUE(kqp::stop_requested());

    // The exit code still reads the signal once the run is over; nothing else stops then.
    catcher.reset();
    EXPECT_EQ(kqp::caught_stop_signal(), SIGTERM);
    EXPECT_FALSE(kqp::stop_requested());

    // A new run starts clear.
    catcher.emplace();
    EXPECT_EQ(kqp::caught_stop_signal(), 0);
    EXPECT_FALSE(kqp::stop_requested());
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_TRUE(kqp::stop_requested());
}

}  // namespace
