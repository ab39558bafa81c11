#pragma once
#include <cstdint>

#include "backend/snapshot_spares.h"
#include "core/snapshot_history.h"

struct mCore;

// Snapshot callbacks over the layer's in-memory save states; the context is the core. A freed
// snapshot goes to the process's spares, and a capture writes into a spare when there is one.
void* snapshot_capture_cb(void* ctx);
bool snapshot_restore_cb(void* ctx, void* handle);
void snapshot_free_cb(void* ctx, void* handle);  // the context is not used
uint64_t snapshot_size_cb(void* ctx, void* handle);

// The spares of the adapters above, shared by every history of the process.
SnapshotSpares& snapshot_spares();

// The four adapters with `core` as their context.
SnapshotCallbacks snapshot_callbacks_for(mCore* core);

// Binds both histories to `core`: the undo stack always, the rewind history only when
// `rewind_enabled` (otherwise its callbacks stay empty and it never captures). For set-up and
// after a ROM switch; the caller clears the histories afterwards.
void bind_snapshot_histories(mCore* core, bool rewind_enabled, UndoStack& undo, RewindHistory& rewind);
