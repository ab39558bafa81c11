/*
 * Soft-clips interleaved 16-bit audio through a precomputed tanh lookup table filled during static
 * initialisation. It also reads the game's own audio level byte out of the probe backend's IWRAM
 * view.
 */
#include "shell/soft_clip.h"

#include "core/gba_memory.h"

#include <algorithm>
#include <cmath>

#include "backend/probe_backend.h"

std::array<int16_t, 65536> soft_clip_table{};

void init_soft_clip_table() {
    for (uint32_t i = 0; i < 65536; ++i) {
        // Reinterprets the index as a signed sample, so index 32768 is -32768 and index 65535 is
        // -1.
        const double s = static_cast<int16_t>(static_cast<uint16_t>(i));
        const double x = s / 32768.0 * 1.15;
        const double y = std::tanh(x) * 32767.0;
        const double clamped = y > 32767.0 ? 32767.0 : std::max(y, -32768.0);
        soft_clip_table[i] = static_cast<int16_t>(clamped);  // truncates toward zero
    }
}

namespace {
// Runs init_soft_clip_table during static initialisation of this translation unit.
[[maybe_unused]] const bool g_table_ready = (init_soft_clip_table(), true);
}

void apply_soft_clip(const SoftClipState& state, int16_t* samples, uint64_t frames) {
    if (frames == 0 || samples == nullptr || !state.enabled) return;
    for (uint64_t i = 0; i < frames * 2; ++i) samples[i] = soft_clip_table[static_cast<uint16_t>(samples[i])];
}

void read_game_audio_level(SoftClipState& state, kq::ProbeBackend& backend) {
    constexpr size_t kMinIwram = 0x3800;
    constexpr size_t kLevelOffset = kGameAudioLevelAddress - kIwramBase;
    if (!backend.available()) return;
    size_t size = 0;
    const uint8_t* iwram = backend.iwram(size);
    // Views smaller than 0x3800 bytes are rejected before the byte at kLevelOffset is read.
    if (iwram == nullptr || size < kMinIwram) return;
    state.game_audio_level = iwram[kLevelOffset] & 0x1F;
}
