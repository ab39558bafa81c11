#pragma once
#include <array>
#include <cstdint>

namespace kq { class ProbeBackend; }

// Soft-clip state of the game loop, and the game's own audio level read from IWRAM.
struct SoftClipState {
    bool enabled = false;
    int32_t game_audio_level = -1;
};

// tanh curve with a small-signal gain of 1.15, indexed by the sample's 16-bit pattern
// (-1 is entry 65,535). Filled before main starts; read-only afterwards.
extern std::array<int16_t, 65536> soft_clip_table;

void init_soft_clip_table();

// Maps each sample of `frames` interleaved stereo frames through the curve, in place,
// when the state is enabled.
void apply_soft_clip(const SoftClipState& state, int16_t* samples, uint64_t frames);

// Stores the low five bits of the IWRAM byte at guest 0x03003700 in `game_audio_level`;
// leaves it unchanged when the probe or its IWRAM is not there.
void read_game_audio_level(SoftClipState& state, kq::ProbeBackend& backend);
