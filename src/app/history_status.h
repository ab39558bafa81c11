#pragma once

struct FrameStatus;
class UndoStack;
class RewindHistory;

// The undo and rewind fields of the pass's status record; read after all of the pass's
// restores, captures and clears.
void fill_history_status(FrameStatus& status, const UndoStack& undo, const RewindHistory& rewind,
                         double rewind_window_seconds);
