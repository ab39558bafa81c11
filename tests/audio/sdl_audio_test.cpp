// The real audio device through SDL2. Each test picks its own SDL audio driver before SDL's
// audio starts in that process (the suite exports SDL_AUDIODRIVER=dummy).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/pcm_out.h"
#include "shell/wave_out_audio.h"
#include "test_support.h"

namespace {

// The frames of a raw 16-bit stereo file without the device's silence.
std::vector<int16_t> heard_in(const std::string& bytes) {
    std::vector<int16_t> heard;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const auto at = [&](size_t k) {
            return static_cast<int16_t>(uint8_t(bytes[k]) | (uint16_t(uint8_t(bytes[k + 1])) << 8));
        };
        const int16_t l = at(i), r = at(i + 2);
        if (l == 0 && r == 0) continue;
        heard.push_back(l);
        heard.push_back(r);
    }
    return heard;
}

TEST(SdlAudioDeathTest, NoUsableDriverGivesNoDeviceAndAnInactiveOutput) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, SDL audio not yet started
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "kq-no-such-driver", 1);
            const bool device = kqp::open_pcm_out(32768) != nullptr;
            WaveOutAudio audio;
            std::exit(!device && !audio.open && audio.sample_rate == 32768 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(SdlAudio, PushedSamplesComeOutOfTheDiskDeviceInOrder) {
    kqtest::TempDir dir;
    const std::string raw = dir.file("out.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);

    std::vector<int16_t> sent;
    {
        WaveOutAudio audio;
        ASSERT_TRUE(audio.open);
        // 24 blocks' worth in uneven pieces: more than the 16 blocks hold, so part waits in the ring.
        const int total = 24 * WaveOutAudio::kBlockFrames;
        int frame = 0;
        while (frame < total) {
            const int n = std::min(700, total - frame);
            std::vector<int16_t> piece;
            for (int i = 0; i < n; ++i, ++frame) {
                const int16_t v = static_cast<int16_t>(frame % 30000 + 1);  // never silent
                piece.push_back(v);
                piece.push_back(static_cast<int16_t>(-v));
            }
            sent.insert(sent.end(), piece.begin(), piece.end());
            audio.push_samples(piece.data(), n);
        }
        EXPECT_GT(audio.ring_fill(), 0u);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((audio.ring_fill() > 0 || audio.queued_frames() > 0) && std::chrono::steady_clock::now() < deadline) {
            audio.submit_blocks();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(audio.queued_frames(), 0u);
        // The device has taken the last block; wait until it has written every sample out.
        while (heard_in(kqtest::read_file(raw)).size() < sent.size() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    const std::string bytes = kqtest::read_file(raw);
    ASSERT_EQ(bytes.size() % 4, 0u);
    const std::vector<int16_t> heard = heard_in(bytes);
    ASSERT_EQ(heard.size(), sent.size());
    EXPECT_TRUE(heard == sent);
}

}  // namespace
