/*
 * Finds the map cursor among the 128 OAM sprites by how sprites move under the held D-pad. step
 * keeps a decoded copy of the previous OAM. learn scores each (tile, palette) pair up when its
 * sprite moves with the held directions and down when it moves against them, and locks the first
 * pair to reach kLockScore. verify watches the locked sprite's remembered entry, and find_locked
 * returns the entry matching the signature. Too many misses or mismatches unlock the tracker, and
 * this also clears every score.
 */
#include "nav/oam_tracker.h"

namespace {

constexpr GbaKeys kRight = 0x010, kLeft = 0x020, kUp = 0x040, kDown = 0x080, kDpad = 0x0F0;

// A sprite counts only while visible and at least partly in the picture area.
bool usable(const OamSprite& s) { return s.visible && s.y < 160 && s.x >= -63 && s.x <= 239; }

// Moves of 4 to 32 pixels either way count; smaller jitter and larger jumps do not.
bool counts(int32_t d) { return (d >= 4 && d <= 32) || (d <= -4 && d >= -32); }

// Whether a move from `before` to `now` goes with, or against, the held directions.
struct Movement {
    bool with = false;
    bool against = false;
};

Movement judge(const OamSprite& before, const OamSprite& now, GbaKeys held) {
    const int32_t dx = now.x - before.x;
    const int32_t dy = now.y - before.y;
    const bool cx = counts(dx), cy = counts(dy);
    const bool r = held & kRight, l = held & kLeft, u = held & kUp, d = held & kDown;
    Movement m;
    // Both verdicts can hold at once: with Right and Up held, a move right and down is with on x
    // and against on y.
    m.with = (cx && dx > 0 && r) || (cx && dx < 0 && l) || (cy && dy > 0 && d) || (cy && dy < 0 && u);
    m.against = (cx && dx > 0 && l) || (cx && dx < 0 && r) || (cy && dy < 0 && d) || (cy && dy > 0 && u);
    return m;
}

}  // namespace

void OamTracker::unlock() {
    locked = false;
    sig_tile = -1;
    sig_palette = -1;
    // last_index equal to kEntries means no remembered entry.
    last_index = kEntries;
    for (SignatureSlot& s : slots) s = SignatureSlot{};
    misses = 0;
    mismatches = 0;
}

bool OamTracker::matches_signature(const OamSprite& s) const {
    return (sig_tile < 0 || s.tile == sig_tile) && (sig_palette < 0 || s.palette == sig_palette);
}

void OamTracker::lock_signature(int32_t tile, int32_t palette) {
    sig_tile = tile;
    sig_palette = palette;
    // A tile and palette both of -1 leave the tracker unlocked.
    locked = tile >= 0 || palette >= 0;
    misses = 0;
    mismatches = 0;
    last_index = kEntries;
}

SignatureSlot* OamTracker::find_slot(int32_t tile, int32_t palette) {
    // The pair's own slot is used first, then the first free slot; with all 32 slots taken by
    // other pairs, the pair is not scored.
    for (SignatureSlot& s : slots)
        if (s.used && s.tile == tile && s.palette == palette) return &s;
    for (SignatureSlot& s : slots) {
        if (!s.used) {
            s = {tile, palette, 0, true};
            return &s;
        }
    }
    return nullptr;
}

void OamTracker::learn(const uint8_t* oam, GbaKeys held) {
    if ((held & kDpad) == 0 || !has_snapshot) return;
    for (int i = 0; i < kEntries; ++i) {
        const OamSprite now = decode_oam_entry(oam, i);
        const OamSprite& before = previous[i];
        // An entry is compared only when both snapshots show it usable with the same tile and
        // palette.
        if (!usable(now) || !usable(before) || now.tile != before.tile || now.palette != before.palette) continue;
        if (now.x == before.x && now.y == before.y) continue;
        const Movement m = judge(before, now, held);
        // Moves that are neither with nor against, or both at once, teach nothing.
        if (m.with == m.against) continue;
        SignatureSlot* slot = find_slot(now.tile, now.palette);
        if (slot == nullptr) continue;
        slot->score += m.with ? 1 : -1;
        if (!locked && slot->score >= kLockScore) {
            sig_tile = now.tile;
            sig_palette = now.palette;
            locked = true;
            last_index = static_cast<uint64_t>(i);
            misses = 0;
            mismatches = 0;
        } else if (locked && slot->tile == sig_tile && slot->palette == sig_palette && slot->score <= 0) {
            unlock();
        }
    }
}

void OamTracker::verify(const uint8_t* oam, GbaKeys held) {
    // Only the remembered entry is checked, and only while a direction is held.
    if ((held & kDpad) == 0 || !locked || !has_snapshot || last_index >= kEntries) return;
    const int i = static_cast<int>(last_index);
    const OamSprite now = decode_oam_entry(oam, i);
    const OamSprite& before = previous[i];
    if (!usable(now) || !matches_signature(now)) return;
    if (!usable(before) || before.tile != now.tile || before.palette != now.palette) return;
    const Movement m = judge(before, now, held);
    if (m.with && !m.against) {
        mismatches = 0;
    } else if (!m.with) {
        // An opposing move adds 2 and a missing move adds 1, so 12 unresponsive steps or 6
        // opposing ones unlock; a move with the keys resets the count.
        mismatches += m.against ? 2 : 1;
        if (mismatches >= kMismatchLimit) unlock();
    }
}

OamMatch OamTracker::find_locked(const uint8_t* oam) {
    auto match = [](const OamSprite& s, uint64_t index) {
        return OamMatch{true, s.x, s.y, s.width, s.height, index};
    };
    // The remembered entry is tried first; otherwise the lowest matching entry is taken and
    // remembered.
    if (last_index < kEntries) {
        const OamSprite s = decode_oam_entry(oam, static_cast<int32_t>(last_index));
        if (usable(s) && matches_signature(s)) return match(s, last_index);
    }
    for (int i = 0; i < kEntries; ++i) {
        const OamSprite s = decode_oam_entry(oam, i);
        if (usable(s) && matches_signature(s)) {
            last_index = static_cast<uint64_t>(i);
            return match(s, last_index);
        }
    }
    return OamMatch{};
}

OamMatch OamTracker::step(const uint8_t* oam, GbaKeys held) {
    // A null OAM drops the snapshot, so the next learn and verify skip, while the lock is kept.
    if (oam == nullptr) {
        has_snapshot = false;
        return OamMatch{};
    }
    learn(oam, held);
    verify(oam, held);
    OamMatch result;
    if (locked) {
        result = find_locked(oam);
        if (result.found) {
            misses = 0;
        } else if (++misses >= kMissLimit) {
            unlock();
        }
    }
    // The snapshot is taken after learning, so each step compares against the OAM of the previous
    // step.
    for (int i = 0; i < kEntries; ++i) previous[i] = decode_oam_entry(oam, i);
    has_snapshot = true;
    return result;
}
