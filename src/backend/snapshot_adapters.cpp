#include "backend/snapshot_adapters.h"

#include "backend/mgba_layer.h"

void* snapshot_capture_cb(void* ctx) { return kq_mgba_capture_snapshot(static_cast<mCore*>(ctx)); }

bool snapshot_restore_cb(void* ctx, void* handle) {
    return kq_mgba_restore_snapshot(static_cast<mCore*>(ctx), static_cast<VFile*>(handle));
}

void snapshot_free_cb(void*, void* handle) { kq_mgba_free_snapshot(static_cast<VFile*>(handle)); }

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
    rewind.callbacks = rewind_enabled ? snapshot_callbacks_for(core) : SnapshotCallbacks{};
}
