#pragma once
#include <cstdint>

#include "backend/oam_sprite.h"
#include "core/gba_keys.h"

// Learning score of one (tile, palette) pair.
struct SignatureSlot {
    int32_t tile = -1;
    int32_t palette = -1;
    int32_t score = 0;
    bool used = false;
};

// Where the cursor sprite was found; the default value is the empty match.
struct OamMatch {
    bool found = false;
    int32_t x = 0, y = 0;  // top-left corner, screen pixels
    int32_t width = 8, height = 8;
    uint64_t oam_index = 128;
};

// Learns which sprite is the map cursor by watching which (tile, palette) pair moves the way
// the held D-pad directions push it, then follows that sprite until it stops responding.
struct OamTracker {
    static constexpr int kEntries = 128;
    static constexpr int kSlots = 32;
    static constexpr int32_t kLockScore = 3;
    static constexpr int32_t kMissLimit = 60;
    static constexpr int32_t kMismatchLimit = 12;

    int32_t sig_tile = -1;     // -1 = any
    int32_t sig_palette = -1;  // -1 = any
    bool locked = false;
    bool has_snapshot = false;
    int32_t misses = 0;
    int32_t mismatches = 0;
    uint64_t last_index = kEntries;  // kEntries = none
    OamSprite previous[kEntries];
    SignatureSlot slots[kSlots];

    // One learning and lookup step over the 1,024 OAM bytes (or null), with the directions
    // held since the previous step.
    OamMatch step(const uint8_t* oam, GbaKeys held);
    void reset() { *this = OamTracker{}; }
    // Imposes a signature; locked when either part is 0 or more.
    void lock_signature(int32_t tile, int32_t palette);
    // The slot of that pair, or a fresh one; null when all slots hold other pairs.
    SignatureSlot* find_slot(int32_t tile, int32_t palette);
    OamMatch find_locked(const uint8_t* oam);
    void learn(const uint8_t* oam, GbaKeys held);
    void verify(const uint8_t* oam, GbaKeys held);

private:
    void unlock();
    bool matches_signature(const OamSprite& s) const;
};
