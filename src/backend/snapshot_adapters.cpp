/*
 * Adapts the layer's snapshot capture, restore, free and size calls to the history callback shape,
 * with the core as context. Freed snapshots are recycled through one process-wide SnapshotSpares.
 * bind_snapshot_histories wires the undo stack, and optionally the rewind history, to these
 * adapters.
 */
#include "backend/snapshot_adapters.h"

#include "backend/mgba_layer.h"

namespace {

// Two cover a full ring and a full undo stack, each of which captures before it frees its oldest.
constexpr size_t kKeptSnapshots = 2;

}  // namespace

SnapshotSpares& snapshot_spares() {
    // This function-local static is built on first use and shared by every history bound here.
    static SnapshotSpares spares(kKeptSnapshots);
    return spares;
}

void* snapshot_capture_cb(void* ctx) {
    auto* core = static_cast<mCore*>(ctx);
    // A spare is rewritten in place. If that fails, the spare goes back to the pool and this
    // capture yields null rather than falling back to a fresh capture.
    if (VFile* reused = snapshot_spares().take()) {
        if (kq_mgba_recapture_snapshot(core, reused)) return reused;
        snapshot_spares().keep(reused);
        return nullptr;
    }
    return kq_mgba_capture_snapshot(core);
}

bool snapshot_restore_cb(void* ctx, void* handle) {
    return kq_mgba_restore_snapshot(static_cast<mCore*>(ctx), static_cast<VFile*>(handle));
}

// The spares either keep the handle for reuse or close it when already at their limit.
void snapshot_free_cb(void*, void* handle) { snapshot_spares().keep(static_cast<VFile*>(handle)); }

uint64_t snapshot_size_cb(void*, void* handle) { return kq_mgba_snapshot_size(static_cast<VFile*>(handle)); }

SnapshotCallbacks snapshot_callbacks_for(mCore* core) {
    SnapshotCallbacks callbacks;
    callbacks.capture = snapshot_capture_cb;
    callbacks.restore = snapshot_restore_cb;
    callbacks.free = snapshot_free_cb;
    callbacks.size = snapshot_size_cb;
    callbacks.ctx = core;
    return callbacks;
}

void bind_snapshot_histories(mCore* core, bool rewind_enabled, UndoStack& undo, RewindHistory& rewind) {
    undo.callbacks = snapshot_callbacks_for(core);
    // An empty callback set leaves the rewind history with no capture function.
    rewind.callbacks = rewind_enabled ? snapshot_callbacks_for(core) : SnapshotCallbacks{};
}
