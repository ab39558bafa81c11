#pragma once
#include <cstddef>
#include <vector>

struct VFile;

// Freed snapshots kept for the next captures to write into, so that capturing at a steady depth
// (the ring overwriting its oldest, the undo stack dropping its oldest) maps no new memory.
// At most `limit` are kept; the rest are closed as before.
class SnapshotSpares {
public:
    explicit SnapshotSpares(size_t limit) : limit_(limit) {}
    ~SnapshotSpares();  // closes the kept snapshots
    SnapshotSpares(const SnapshotSpares&) = delete;
    SnapshotSpares& operator=(const SnapshotSpares&) = delete;

    // The most recently kept snapshot, or null when none is kept.
    VFile* take();
    // Keeps `snapshot` while fewer than `limit` are kept, else closes it; null is ignored.
    void keep(VFile* snapshot);

    // A lower limit closes the snapshots above it at once; 0 keeps none.
    void set_limit(size_t limit);

    size_t count() const { return kept_.size(); }
    size_t limit() const { return limit_; }

private:
    std::vector<VFile*> kept_;
    size_t limit_;
};
