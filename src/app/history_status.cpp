/*
 * Copies the depth and capacity of the undo stack and of the rewind history, plus the given window
 * length, into the status record; nothing is computed.
 */
#include "app/history_status.h"

#include "core/frame_status.h"
#include "core/snapshot_history.h"

void fill_history_status(FrameStatus& status, const UndoStack& undo, const RewindHistory& rewind,
                         double rewind_window_seconds) {
    status.undo_depth = undo.count();
    status.undo_capacity = undo.capacity();
    status.rewind_depth = rewind.count();
    status.rewind_capacity = rewind.capacity();
    status.rewind_window_seconds = rewind_window_seconds;
}
