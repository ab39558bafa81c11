/*
 * Runs the rewind self-test once the frame count reaches kRunFrame.
 */
#include "app/rewind_smoke.h"

#include "core/console.h"
#include "core/snapshot_history.h"

void RewindSmokeTest::after_pass(uint64_t frame_counter, RewindHistory& history) {
    if (!enabled_ || frame_counter < kRunFrame || restored_ != 0) return;
    // Both steps are tried even if one fails, and a count of 0 makes the next pass try again.
    for (int i = 0; i < 2; ++i) restored_ += history.step_back() ? 1 : 0;
    kq::out_linef("rewind smoke: restored %d/2 snapshots, ring size %d, held %llu KB", restored_, history.count(),
                  static_cast<unsigned long long>(history.bytes_held() / 1024));
}
