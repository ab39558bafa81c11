/*
 * A LIFO pool of freed snapshots bounded by limit_: take pops the newest, keep pushes one or
 * closes it, set_limit trims the pool, and the destructor closes whatever remains.
 */
#include "backend/snapshot_spares.h"

#include "backend/mgba_layer.h"

SnapshotSpares::~SnapshotSpares() {
    for (VFile* snapshot : kept_) kq_mgba_free_snapshot(snapshot);
}

VFile* SnapshotSpares::take() {
    if (kept_.empty()) return nullptr;
    VFile* snapshot = kept_.back();
    kept_.pop_back();
    return snapshot;
}

void SnapshotSpares::keep(VFile* snapshot) {
    if (snapshot == nullptr) return;
    if (kept_.size() < limit_) kept_.push_back(snapshot);
    else kq_mgba_free_snapshot(snapshot);
}

void SnapshotSpares::set_limit(size_t limit) {
    limit_ = limit;
    // Trims from the newest end until the count fits.
    while (kept_.size() > limit_) {
        kq_mgba_free_snapshot(kept_.back());
        kept_.pop_back();
    }
}
