// A stop signal to the test process while the loop runs: the loop ends at its next pass the
// way closing the window does, and the recording, the OAM log and the folder are left whole.
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/console.h"
#include "core/replay_file.h"
#include "loop_fixture.h"
#include "platform/stop_signals.h"
#include "platform/vk.h"

namespace {

namespace fs = std::filesystem;

class SignalLoop : public looptest::DemoLoop {};

TEST_F(SignalLoop, AStopSignalEndsTheRunAsClosingTheWindowDoes) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            if (entry.path().extension() == ".kqr") fs::remove(entry.path());
        kq::ConsoleCapture console;
        LoopOptions options;
        options.oam_log_path = dir_.file("oam.txt");
        auto loop = start(options, 20);
        tap(*loop, kqp::vk::kF6, 1, 2);
        ASSERT_TRUE(loop->recording());
        tap(*loop, kqp::vk::kRight);
        tap(*loop, looptest::kKeyA);

        ASSERT_EQ(::kill(::getpid(), signal), 0);
        EXPECT_EQ(kqp::caught_stop_signal(), signal);
        const uint64_t frames = loop->frame_counter();
        loop->pass();
        EXPECT_TRUE(loop->stopped());
        EXPECT_EQ(loop->frame_counter(), frames) << "no frame after the signal";
        loop->tear_down();
        loop.reset();

        // One replay whose header counts every frame it holds, and it loads.
        std::vector<fs::path> replays, temporaries;
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            if (entry.path().extension() == ".kqr") replays.push_back(entry.path());
            if (entry.path().filename().string().rfind(".kq-save-", 0) == 0) temporaries.push_back(entry.path());
        }
        ASSERT_EQ(replays.size(), 1u);
        EXPECT_TRUE(temporaries.empty());
        const std::string bytes = kqtest::read_file(replays[0].string());
        const uint32_t count = static_cast<uint8_t>(bytes[56]) | static_cast<uint8_t>(bytes[57]) << 8 |
                               static_cast<uint8_t>(bytes[58]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[59])) << 24;
        EXPECT_EQ(count, (bytes.size() - 64) / 2);
        EXPECT_EQ(count, frames);
        ReplayReader reader;
        std::string error;
        EXPECT_TRUE(reader.load(replays[0].string(), error)) << error;
        EXPECT_NE(console.out().find("Caught signal " + std::to_string(signal) + " ("), std::string::npos)
            << console.out();
        EXPECT_NE(console.out().find("Replay: saved " + std::to_string(frames) + " frames to "), std::string::npos)
            << console.out();
        // The OAM log was flushed: the cursor step is in it.
        const std::string log = kqtest::read_file(dir_.file("oam.txt"));
        EXPECT_GT(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
    // The loop's catcher is gone with the loop: the old handlers are back.
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
