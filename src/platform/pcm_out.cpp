#include "platform/pcm_out.h"

#include <SDL.h>

namespace kqp {

namespace {

// SDL's audio subsystem, started on first use; the program keeps its own signal handling.
bool audio_subsystem_ready() {
    static const bool ready = [] {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }();
    return ready;
}

constexpr uint32_t kBytesPerFrame = 4;

class SdlPcmOut final : public PcmOut {
public:
    explicit SdlPcmOut(SDL_AudioDeviceID device) : device_(device) {}
    ~SdlPcmOut() override { SDL_CloseAudioDevice(device_); }

    bool write(const int16_t* interleaved, uint32_t frames, uint64_t& ticket) override {
        if (SDL_QueueAudio(device_, interleaved, frames * kBytesPerFrame) != 0) return false;
        written_ += frames;
        ticket = written_;  // the block's end position in frames
        return true;
    }

    // Queued bytes are counted in our own format, before SDL converts them for the hardware.
    bool done(uint64_t ticket) const override { return ticket <= written_ - queued_frames(); }

    uint64_t queued_frames() const override { return SDL_GetQueuedAudioSize(device_) / kBytesPerFrame; }

    void reset() override { SDL_ClearQueuedAudio(device_); }

private:
    SDL_AudioDeviceID device_;
    uint64_t written_ = 0;
};

}  // namespace

std::unique_ptr<PcmOut> open_pcm_out(int frames_per_second) {
    if (frames_per_second <= 0 || !audio_subsystem_ready()) return nullptr;
    SDL_AudioSpec want{};
    want.freq = frames_per_second;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = nullptr;  // queued audio, polled by the caller
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) return nullptr;
    SDL_PauseAudioDevice(device, 0);
    return std::make_unique<SdlPcmOut>(device);
}

}  // namespace kqp
